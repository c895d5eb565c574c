// What can be scanned on this machine: mounted file systems (pseudo file
// systems left out), NTFS partitions that are not mounted, the user's own
// folders and the command entries; and what each target holds and frees.
#pragma once

#include <string>
#include <vector>

#include "engine/device/portable_device.h"
#include "engine/disk_size_info.h"
#include "engine/marked_text.h"
#include "engine/mount_table.h"

namespace plenova {

enum TTargetKind : int {
    DT_DRIVE = 0,
    DT_NTFSDRIVE = 1,
    DT_FOLDER = 2,
    DT_MFTFILE = 3,
    DT_CSVFILE = 4,
    DT_SUBST = 5,
    DT_NETWORK = 6,
    DT_MULTIPLE = 7,
    DT_USERFOLDER = 8,
    DT_MTPDEVICE = 9,
};

// proc, sysfs, cgroup, devpts, tracefs, tmpfs and the like.
bool IsPseudoFileSystem(const std::string& fsType);

struct TTargetEntry {
    std::string text;  // "[/mnt/data] DATA", "<Select Folder...>"
    TTargetKind kind = DT_DRIVE;
    std::string path;  // mount point, device, folder; empty for command entries
};

struct TDiscoveryInputs {
    std::string mountinfo = "/proc/self/mountinfo";
    std::string sysBlock = "/sys/class/block";
    std::string udevData = "/run/udev/data";
    std::string byLabel = "/dev/disk/by-label";
    std::vector<std::string> customFolders;
    // Portable devices are listed when a manager is registered for the run.
    std::shared_ptr<TPortableDeviceManager> devices = PortableDeviceManager();
};

// Drives (mounts by mount point, then unmounted NTFS partitions), portable
// devices that speak MTP or PTP, user folders, then "<Select Folder...>", "<Select Multiple...>",
// "<MFT file>",
// "<CSV file>".
std::vector<TTargetEntry> RefreshTargetList(const TDiscoveryInputs& inputs = {});
// The entry the list starts on: the root file system, else the first.
size_t DefaultTargetEntry(const std::vector<TTargetEntry>& entries);

// A row of the Select Multiple list.
struct TMultipleRow {
    TTargetEntry entry;
    bool checked = false;
};
// The warning for the first checked row that lies inside another checked
// row ("\"A\"\nis included within\n\"B\"\n\nThey cannot both be
// selected."), with that row's index; empty when no two overlap. The
// sentence passes through translate when one is given.
std::string OverlapWarning(const std::vector<TMultipleRow>& rows, size_t& offending,
                           const TTextTranslation& translate = {});

// The file system type of the mount holding path ("ntfs3", "ext4").
std::string GetFileSystemName(const std::string& path);
// The device or image can be opened for reading and holds an NTFS boot sector.
bool CanReadVolumeData(const std::string& device);
// Capacity of a folder's file system (statvfs; reserved = (free − available)
// × fragment size), of an unmounted NTFS device or image (its geometry and
// free clusters), or of the portable device a device path names (its
// storages). Nothing known leaves hastotalandfreespace false.
TDiskSizeInfo GetDiskSizeInfo(const std::string& path);
// The capacity of an opened portable device (a device is opened by one
// holder at a time, so a scanned device is asked through its store).
TDiskSizeInfo DeviceDiskSizeInfo(TPortableDevice& device, const std::string& path);

}  // namespace plenova
