/*
 * Turns path texts into targets that say what they name and how to read them. ResolveTargets tries
 * each text as a portable device in the form typed, then hands its absolute path to
 * ResolveScanTarget, which goes from the file's type to its name and then its content. The first
 * text that fails, or that needs device access the process lacks, ends the run, and the result
 * tells the two cases apart.
 */
#include "app/scan_target.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/portable_devices.h"
#include "engine/device/device_paths.h"
#include "engine/file_name_encoding.h"
#include "engine/mft/volume_source.h"
#include "engine/ncdu_format.h"

namespace plenova {

namespace {

namespace fs = std::filesystem;

bool EndsWithIgnoringCase(const std::string& text, std::string_view suffix) {
    // The length test comes first, since the subtraction would wrap for a shorter text. "DISK.MFT"
    // against ".mft" compares from offset 8 - 4 = 4. The suffix is copied because a string_view
    // need not end in a zero.
    return text.size() >= suffix.size() && ::strcasecmp(text.c_str() + text.size() - suffix.size(),
                                                        std::string(suffix).c_str()) == 0;
}

// The NTFS volume mounted at or above folder, when its device can be read.
std::optional<TVolumeSource> ReadableNtfsVolumeOf(const std::string& folder, bool exactMountPoint) {
    std::error_code ignored;
    // Links are resolved first, so that climbing by parent_path follows the real folders and not
    // the place where a link lies.
    fs::path at = fs::weakly_canonical(folder, ignored);
    while (true) {
        if (const auto volume = ResolveVolumeSource(at.string());
            volume && !volume->mountPoint.empty() && CanReadVolumeData(volume->device))
            return volume;
        // The root is its own parent, so without this test the climb would not end; an empty path
        // stops it too.
        if (exactMountPoint || at == at.root_path() || at.empty()) return std::nullopt;
        at = at.parent_path();
    }
}

// A device named by its display name and folders ("Pixel 7/Internal shared
// storage") or by its shell form, when a device manager can be had.
std::optional<TScanTarget> ResolveDeviceTarget(const std::string& given) {
    // The name is tested first, so ordinary paths do not bring up the device support.
    if (!MayNamePortableDevice(given) || !EnablePortableDevices()) return std::nullopt;
    std::string reason;
    auto device =
        ResolveScanTarget(Utf16ToBytes(ShellPathToDevicePath(BytesToUtf16(given))), false, reason);
    // Other kinds are turned down here, and the caller resolves the text again as an absolute
    // path.
    if (device && device->kind == DT_MTPDEVICE) return device;
    return std::nullopt;
}

// stat needs no read permission on the file itself, so a path that exists but is closed to this
// process can be told from a missing one. Folders do not count.
bool ExistsUnreadable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), R_OK) != 0;
}

}  // namespace

std::optional<TScanTarget> ResolveScanTarget(const std::string& text, bool fullScanNTFSIfPossible,
                                             std::string& reason) {
    TScanTarget target;
    target.path = text;
    // Comes before stat, because a device path is not a name in the file system.
    if (NamesPortableDevice(BytesToUtf16(text))) {
        target.kind = DT_MTPDEVICE;
        return target;
    }
    struct stat info {};
    if (::stat(text.c_str(), &info) != 0) {
        reason = "no such file or folder: " + text;
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        // A mount point of a readable NTFS volume is read through its MFT.
        if (const auto volume = ReadableNtfsVolumeOf(text, true)) {
            target.kind = DT_NTFSDRIVE;
            target.source = TSourceKind::Volume;
            target.device = volume->device;
            return target;
        }
        // The target stays a folder with its own path: /mnt/win/docs gets fullScanVolume
        // "/mnt/win". Without a readable volume above it, it is simply walked.
        if (fullScanNTFSIfPossible)
            if (const auto volume = ReadableNtfsVolumeOf(text, false)) {
                target.fullScanVolume = volume->mountPoint;
                target.device = volume->device;
            }
        target.kind = DT_FOLDER;
        return target;
    }
    // The name alone decides; a file that is no valid dump is refused later, when its store is
    // opened.
    if (EndsWithIgnoringCase(text, ".mft")) {
        target.kind = DT_MFTFILE;
        target.source = TSourceKind::DumpFile;
        return target;
    }
    if (EndsWithIgnoringCase(text, ".csv") || EndsWithIgnoringCase(text, ".tsv") ||
        IsNcduExportSource(text)) {
        target.kind = DT_CSVFILE;
        return target;
    }
    if (HasNtfsBootSector(text)) {
        target.kind = DT_NTFSDRIVE;
        target.source = TSourceKind::Volume;
        target.device = text;
        return target;
    }
    // A block device that cannot be opened also fails the boot sector test above, so it gets a
    // reason that names the missing access.
    if (S_ISBLK(info.st_mode) && ::access(text.c_str(), R_OK) != 0) {
        reason = "cannot read " + text + ": run as root or join the disk group to read devices";
        return std::nullopt;
    }
    reason = "not a folder, NTFS volume, MFT dump, result file or ncdu/gdu JSON export: " + text;
    return std::nullopt;
}

std::string AbsoluteTargetPath(const std::string& given) {
    std::error_code ignored;
    const std::string text = fs::absolute(given, ignored).lexically_normal().string();
    // "docs/../music/" typed in /home/u becomes "/home/u/music". The size test keeps "/" itself
    // from becoming empty.
    return text.size() > 1 && text.back() == '/' ? text.substr(0, text.size() - 1) : text;
}

TResolvedTargets ResolveTargets(const TTargetRequest& request) {
    TResolvedTargets result;
    for (const std::string& given : request.given) {
        const std::string path = AbsoluteTargetPath(given);
        // Uses the text as typed, since making it absolute would put the current folder in front
        // of a device name.
        std::optional<TScanTarget> target = ResolveDeviceTarget(given);
        std::string reason;
        if (!target) target = ResolveScanTarget(path, request.fullScanNTFSIfPossible, reason);
        if (!target) {
            result.failed = path;
            result.reason = reason;
            result.unreadable = ExistsUnreadable(path);
            struct stat info {};
            result.unreadableDevice = result.unreadable && ::stat(path.c_str(), &info) == 0 &&
                                      S_ISBLK(info.st_mode);
            if (result.unreadable && request.admin) result.elevateDevice = path;
            return result;
        }
        // Asked to run elevated: a mounted NTFS volume whose device cannot be
        // read yet is read through its MFT after the relaunch.
        if (request.admin && target->kind == DT_FOLDER)
            if (const auto volume = ResolveVolumeSource(path);
                volume && !volume->mountPoint.empty() && !CanReadVolumeData(volume->device)) {
                // failed stays empty, so the caller sees a need for access and not a bad target;
                // Ok() is false either way.
                result.elevateDevice = volume->device;
                return result;
            }
        result.targets.push_back(std::move(*target));
    }
    return result;
}

}  // namespace plenova
