// What an NTFS volume source names on Linux: a block device or an image file
// whose first sector is an NTFS boot sector, or the mount point of a mounted
// NTFS filesystem, which resolves to the device or image behind it.
#pragma once

#include <optional>
#include <string>

namespace plenova {

struct TVolumeSource {
    std::string device;      // block device or image file to read
    std::string mountPoint;  // where it is mounted, empty when it is not
    // Name of the root record and separator of the store's paths: a mounted
    // volume is rooted at its mount point ("/"), so its paths are real
    // paths; an unmounted one at its device or file name plus ":" ("\").
    std::u16string rootName;
    char16_t separator = u'\\';
};

// True when the file starts with an NTFS boot sector (readable needed).
bool HasNtfsBootSector(const std::string& path);

// Resolves a device, image or mount point; nullopt when the path names none
// of them (a mount point of another file system, a plain file, nothing).
std::optional<TVolumeSource> ResolveVolumeSource(const std::string& path);

// The mount point of a device or image, empty when it is not mounted.
std::string MountPointOf(const std::string& device);

}  // namespace plenova
