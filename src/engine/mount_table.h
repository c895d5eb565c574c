// The mounted file systems, as /proc/self/mountinfo lists them.
#pragma once

#include <string>
#include <vector>

namespace plenova {

struct TMountEntry {
    std::string mountPoint;
    std::string source;  // the device or what the file system names
    std::string fsType;
};

// Mounts from a mountinfo text, the \ooo escapes of blanks, tabs, newlines
// and backslashes undone; lines that are not mount lines are skipped.
std::vector<TMountEntry> ParseMountInfo(const std::string& text);
std::vector<TMountEntry> ReadMountTable(const std::string& path = "/proc/self/mountinfo");

// File system types an NTFS volume is mounted as: the kernel drivers and
// the FUSE ones (ntfs-3g mounts an image as "fuse", a device as "fuseblk").
bool IsNtfsCapableType(const std::string& fsType);

}  // namespace plenova
