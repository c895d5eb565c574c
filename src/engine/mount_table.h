// The mounted file systems, as /proc/self/mountinfo lists them.
#pragma once

#include <string>
#include <vector>

namespace plenova {

struct TMountEntry {
    std::string mountPoint;
    std::string source;  // the device or what the file system names
    std::string fsType;
    int id = 0;  // the mount's number (one mount point may hold several, stacked)
};

// Mounts from a mountinfo text, the \ooo escapes of blanks, tabs, newlines
// and backslashes undone; lines that are not mount lines are skipped.
std::vector<TMountEntry> ParseMountInfo(const std::string& text);
std::vector<TMountEntry> ReadMountTable(const std::string& path = "/proc/self/mountinfo");

// The mounts that concern a folder: the one it lies on (the last listed of
// those with the longest mount point that holds it: stacked mounts hide the
// ones below), and the mount points strictly below it, sorted.
struct TMountsOfFolder {
    int holder = 0;  // 0 when no mount holds it
    std::vector<std::string> inside;
};
TMountsOfFolder MountsOfFolder(const std::string& folder, const std::vector<TMountEntry>& table);

// File system types an NTFS volume is mounted as: the kernel drivers and
// the FUSE ones (ntfs-3g mounts an image as "fuse", a device as "fuseblk").
bool IsNtfsCapableType(const std::string& fsType);

}  // namespace plenova
