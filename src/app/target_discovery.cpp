/*
 * Finds the places that can be scanned and measures how large and how full they are.
 * RefreshTargetList builds the choice list from the mount table, unmounted NTFS partitions,
 * portable devices, the user's folders and four fixed prompts, in that order; DefaultTargetEntry
 * and OverlapWarning then work on such entries. Udev's records are asked before a boot sector is
 * read, because they need no access to the device. GetDiskSizeInfo measures one path by what it
 * turns out to be: a portable device, a device or image, or a mounted file system.
 */
#include "app/target_discovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "engine/device/device_paths.h"
#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "engine/marked_text.h"
#include "engine/mft/volume_source.h"
#include "engine/ntfs_files.h"

namespace plenova {

namespace {

void ReplaceFirst(std::string& text, std::string_view mark, const std::string& by) {
    if (const size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), by);
}

namespace fs = std::filesystem;

// A file that is missing or cannot be read gives an empty string, which the callers take as no
// data. Reading to the end avoids relying on the reported size, which for sysfs files is not the
// length of the content.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Udev's view of a block device: file system type and label, readable
// without access to the device itself.
std::map<std::string, std::string> UdevProperties(const std::string& udevData,
                                                  const std::string& devName,
                                                  const std::string& sysBlock) {
    std::map<std::string, std::string> properties;
    const std::string dev = ReadText(sysBlock + "/" + devName + "/dev");  // "8:1\n"
    if (dev.empty()) return properties;
    // The device number names udev's record: "8:1" leads to the file "b8:1".
    std::istringstream lines(ReadText(udevData + "/b" + dev.substr(0, dev.find('\n'))));
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 2, "E:") != 0) continue;
        const size_t eq = line.find('=');
        // "E:ID_FS_TYPE=ntfs" has its first "=" at 12, so the key is the 10 characters from 2 and
        // the value starts at 13. Later "=" signs stay in the value.
        if (eq != std::string::npos) properties[line.substr(2, eq - 2)] = line.substr(eq + 1);
    }
    return properties;
}

// Each entry in the folder is a link named after a label and leading to a device, so resolving it
// gives the map from device to label. Links that lead nowhere are skipped, and a missing folder
// gives an empty map.
std::map<std::string, std::string> LabelsByDevice(const std::string& byLabel) {
    std::map<std::string, std::string> labels;
    std::error_code error;
    for (fs::directory_iterator it(byLabel, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        const fs::path target = fs::canonical(it->path(), ignored);
        if (!ignored) labels[target.string()] = it->path().filename().string();
    }
    return labels;
}

}  // namespace

// Matches the whole type name. Types that can hold ordinary files, such as tmpfs, squashfs and
// overlay, are left out of the list as well.
bool IsPseudoFileSystem(const std::string& fsType) {
    static const std::set<std::string> pseudo = {
        "proc",        "sysfs",           "cgroup",     "cgroup2",
        "devpts",      "devtmpfs",        "tracefs",    "debugfs",
        "securityfs",  "pstore",          "bpf",        "configfs",
        "fusectl",     "mqueue",          "hugetlbfs",  "autofs",
        "binfmt_misc", "efivarfs",        "rpc_pipefs", "nsfs",
        "tmpfs",       "ramfs",           "squashfs",   "overlay",
        "selinuxfs",   "fuse.gvfsd-fuse", "fuse.portal"};
    return pseudo.count(fsType) > 0;
}

namespace {

void AddPortableDevices(TPortableDeviceManager& manager, std::vector<TTargetEntry>& entries) {
    WriteLogLine("LoadMFTDevices Start");
    for (const TDeviceDescription& device : manager.Devices()) {
        // Compares only the first three characters, so longer protocol texts that begin with MTP
        // or PTP pass too.
        if (device.protocol.compare(0, 3, "MTP") != 0 && device.protocol.compare(0, 3, "PTP") != 0)
            continue;
        const std::string name = Utf16ToBytes(DeviceDisplayName(device));
        // The display name serves as both text and path, a form that ResolveDeviceTarget accepts.
        entries.push_back({name, DT_MTPDEVICE, name});
    }
}

}  // namespace

std::vector<TTargetEntry> RefreshTargetList(const TDiscoveryInputs& in) {
    std::vector<TTargetEntry> entries;
    const auto labels = LabelsByDevice(in.byLabel);
    std::set<std::string> mountedDevices;
    std::set<std::string> seen;
    auto mounts = ReadMountTable(in.mountinfo);
    std::sort(mounts.begin(), mounts.end(), [](const TMountEntry& a, const TMountEntry& b) {
        return a.mountPoint < b.mountPoint;
    });
    for (const TMountEntry& m : mounts) {
        // Noted before any entry is skipped, so that a device whose mount is not listed is still
        // not offered below as unmounted.
        mountedDevices.insert(m.source);
        // The type is tested first, so a pseudo mount does not enter seen: an autofs entry does
        // not hide the real file system mounted on the same folder.
        if (IsPseudoFileSystem(m.fsType) || !seen.insert(m.mountPoint).second) continue;
        const auto label = labels.find(m.source);
        const std::string name = label != labels.end() ? label->second : m.source;
        // The kernel drivers are NTFS; a FUSE mount is when udev or the boot
        // sector of what it mounts says so.
        bool ntfs = m.fsType == "ntfs" || m.fsType == "ntfs3";
        if (!ntfs && IsNtfsCapableType(m.fsType)) {
            if (m.source.compare(0, 5, "/dev/") == 0) {
                const auto properties =
                    UdevProperties(in.udevData, m.source.substr(5), in.sysBlock);
                const auto type = properties.find("ID_FS_TYPE");
                ntfs = type != properties.end() && type->second == "ntfs";
            }
            // The fallback for when udev has no record or names another type; it has to read the
            // source itself.
            ntfs = ntfs || HasNtfsBootSector(m.source);
        }
        const bool ntfsKind = ntfs;
        entries.push_back(
            {"[" + m.mountPoint + "] " + name, ntfsKind ? DT_NTFSDRIVE : DT_DRIVE, m.mountPoint});
    }
    // NTFS partitions that are not mounted: read through their MFT.
    std::error_code error;
    std::vector<std::string> devices;
    for (fs::directory_iterator it(in.sysBlock, error), end; !error && it != end;
         it.increment(error))
        devices.push_back(it->path().filename().string());
    // Directory order is arbitrary, so sorting keeps the list the same from one refresh to the
    // next.
    std::sort(devices.begin(), devices.end());
    for (const std::string& name : devices) {
        const std::string device = "/dev/" + name;
        // Matches only when the mount table names the device in this same "/dev/" form.
        if (mountedDevices.count(device)) continue;
        const auto properties = UdevProperties(in.udevData, name, in.sysBlock);
        const auto type = properties.find("ID_FS_TYPE");
        const bool ntfs =
            (type != properties.end() && type->second == "ntfs") || HasNtfsBootSector(device);
        if (!ntfs) continue;
        const auto label = properties.find("ID_FS_LABEL");
        // Gives for example "[/dev/sdb1] Backup", or "[/dev/sdb1] NTFS" without a label. The path
        // is the device itself, as there is no mount point to scan.
        entries.push_back({"[" + device + "] " +
                               (label != properties.end() ? label->second : std::string("NTFS")),
                           DT_NTFSDRIVE, device});
    }
    if (in.devices) AddPortableDevices(*in.devices, entries);
    for (const std::string& folder : in.customFolders)
        entries.push_back({folder, DT_USERFOLDER, folder});
    // These four are prompts, not places: their paths are empty, and code that uses an entry has
    // to go by its kind.
    entries.push_back({TrNoop("<Select Folder...>"), DT_FOLDER, ""});
    entries.push_back({TrNoop("<Select Multiple...>"), DT_MULTIPLE, ""});
    entries.push_back({TrNoop("<MFT file>"), DT_MFTFILE, ""});
    entries.push_back({TrNoop("<CSV file>"), DT_CSVFILE, ""});
    return entries;
}

// Prefers the root file system, else the first entry. For an empty list the 0 is no valid index,
// though RefreshTargetList always adds its prompts.
size_t DefaultTargetEntry(const std::vector<TTargetEntry>& entries) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].path == "/") return i;
    return 0;
}

std::string OverlapWarning(const std::vector<TMultipleRow>& rows, size_t& offending,
                           const TTextTranslation& translate) {
    auto withSlash = [](std::string path) {
        // The closing slash makes the prefix test work on whole folder names: "/homework/" does
        // not begin with "/home/", while "/home/ann/" does.
        if (path.empty() || path.back() != '/') path.push_back('/');
        return path;
    };
    for (size_t a = 0; a < rows.size(); ++a) {
        if (!rows[a].checked) continue;
        const std::string pathA = withSlash(rows[a].entry.path);
        // Goes through all ordered pairs, since the inner folder may stand before or after the
        // outer one. Two checked rows with the same path count as an overlap as well.
        for (size_t b = 0; b < rows.size(); ++b) {
            if (a == b || !rows[b].checked) continue;
            const std::string pathB = withSlash(rows[b].entry.path);
            if (pathA.compare(0, pathB.size(), pathB) != 0) continue;
            // Names the inner row, and is written only when a warning is returned.
            offending = a;
            const char* sentence =
                TrNoop("\"%1\"\nis included within\n\"%2\"\n\nThey cannot both be selected.");
            // The sentence is translated with its marks still in it, so that a translation may
            // place them in another order.
            std::string text = translate ? translate(sentence) : std::string(sentence);
            ReplaceFirst(text, "%1", rows[a].entry.text);
            ReplaceFirst(text, "%2", rows[b].entry.text);
            return text;
        }
    }
    return {};
}

std::string GetFileSystemName(const std::string& path) {
    std::error_code ignored;
    const std::string target = fs::weakly_canonical(path, ignored).string();
    std::string best, type;
    for (const TMountEntry& m : ReadMountTable()) {
        // The length test makes the index below valid, and the slash test keeps /mnt/database out
        // of a mount at /mnt/data. "/" needs its own case, since what follows it is not another
        // slash.
        const bool inside = target == m.mountPoint || m.mountPoint == "/" ||
                            (target.size() > m.mountPoint.size() &&
                             target.compare(0, m.mountPoint.size(), m.mountPoint) == 0 &&
                             target[m.mountPoint.size()] == '/');
        // The longest mount point wins: for /mnt/data/x, "/mnt/data" beats "/". With equal lengths
        // the later line wins, which is the file system mounted on top.
        if (inside && m.mountPoint.size() >= best.size()) {
            best = m.mountPoint;
            type = m.fsType;
        }
    }
    return type;
}

// True only when the device opens for reading and carries an NTFS boot sector, so false does not
// by itself mean that permission is missing.
bool CanReadVolumeData(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return HasNtfsBootSector(device);
}

TDiskSizeInfo DeviceDiskSizeInfo(TPortableDevice& device, const std::string& path) {
    TDiskSizeInfo info;
    info.itempath = BytesToUtf16(path);
    // The numbers count only when the flag is set, which is the device's own answer.
    info.hastotalandfreespace = device.Capacity(info.totalspace, info.freespace);
    return info;
}

TDiskSizeInfo GetDiskSizeInfo(const std::string& path) {
    TDiskSizeInfo info;
    info.itempath = BytesToUtf16(path);
    if (NamesPortableDevice(info.itempath)) {
        if (const auto manager = PortableDeviceManager())
            if (auto resolved = ResolveDevicePath(*manager, info.itempath))
                return DeviceDiskSizeInfo(*resolved->device, path);
        // No device manager, or a device that is not found: only the path is filled in.
        return info;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        // A device or image: its own geometry when it carries NTFS and is not
        // mounted (a mounted one reports through its mount point).
        if (!CanReadVolumeData(path)) return info;
        const std::string mountPoint = MountPointOf(path);
        // Starts over with the mount point, which as a folder is measured by statvfs below.
        if (!mountPoint.empty()) return GetDiskSizeInfo(mountPoint);
        try {
            TNTFS_FILES volume(TSourceKind::Volume, BytesToUtf16(path));
            const uint64_t cluster = volume.FVolData.BytesPerCluster;
            // Widened before multiplying, so the product is worked out in 64 bits: 1,000,000
            // clusters of 4096 bytes give 4,096,000,000.
            info.totalspace = static_cast<uint64_t>(volume.FVolData.TotalClusters) * cluster;
            info.freespace = static_cast<uint64_t>(volume.FVolData.FreeClusters) * cluster;
            info.hastotalandfreespace = !volume.WasError && info.totalspace > 0;
        } catch (const std::exception&) {
        }
        return info;
    }
    struct statvfs fsInfo {};
    // Some file systems report no blocks at all; they are returned without a capacity and not as
    // full disks of size 0.
    if (::statvfs(path.c_str(), &fsInfo) != 0 || fsInfo.f_blocks == 0) return info;
    info.totalspace = static_cast<uint64_t>(fsInfo.f_blocks) * fsInfo.f_frsize;
    info.freespace = static_cast<uint64_t>(fsInfo.f_bavail) * fsInfo.f_frsize;
    // Blocks that are free but kept from ordinary users. With 1000 blocks of 4096 bytes, 300 free
    // and 250 available, free is 1,024,000, reserved 204,800 and used 2,867,200, which together
    // make the total of 4,096,000.
    info.reservedspace = static_cast<uint64_t>(fsInfo.f_bfree - fsInfo.f_bavail) * fsInfo.f_frsize;
    info.usedspace = static_cast<uint64_t>(fsInfo.f_blocks - fsInfo.f_bfree) * fsInfo.f_frsize;
    info.hastotalandfreespace = true;
    return info;
}

}  // namespace plenova
