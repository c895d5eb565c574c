/*
 * Works out which device or image a path stands for and how the store's paths are to be written.
 * ResolveVolumeSource goes through the mount table from a directory to its source, or through
 * MountPointOf from a device or image to its mount point. Whether a mount point was found then
 * decides root name and separator.
 */
#include "engine/mft/volume_source.h"

#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/file_name_encoding.h"
#include "engine/mount_table.h"

namespace plenova {

namespace {

// Falls back to the path as given when it cannot be resolved, so comparisons still have something
// to work with.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool HasNtfsBootSector(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The signature follows a 3-byte jump instruction, so 3 + 8 = 11 bytes are enough; a shorter
    // file yields false.
    std::array<char, 11> head{};
    const bool ok = ::pread(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
                    std::memcmp(head.data() + 3, "NTFS    ", 8) == 0;
    ::close(fd);
    return ok;
}

std::string MountPointOf(const std::string& device) {
    const std::string real = RealPath(device);
    for (const TMountEntry& m : ReadMountTable())
        if (IsNtfsCapableType(m.fsType) && RealPath(m.source) == real) return m.mountPoint;
    return {};
}

std::optional<TVolumeSource> ResolveVolumeSource(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    TVolumeSource source;
    if (S_ISDIR(info.st_mode)) {
        // A mount point: the device or image mounted there.
        const std::string real = RealPath(path);
        // The loop runs to the end, so the last matching entry wins when several share the
        // directory.
        for (const TMountEntry& m : ReadMountTable())
            if (m.mountPoint == real && IsNtfsCapableType(m.fsType) && HasNtfsBootSector(m.source))
                source.device = m.source;
        if (source.device.empty()) return std::nullopt;
        source.mountPoint = real;
    } else if (S_ISBLK(info.st_mode) || S_ISREG(info.st_mode)) {
        source.device = path;
        source.mountPoint = MountPointOf(path);
    } else {
        return std::nullopt;
    }
    if (!source.mountPoint.empty()) {
        source.rootName = BytesToUtf16(source.mountPoint);
        source.separator = u'/';
    } else {
        // An unmounted /dev/sdb1 gets the root name "sdb1:".
        source.rootName = BytesToUtf16(BaseName(source.device) + ":");
        source.separator = u'\\';
    }
    return source;
}

}  // namespace plenova
