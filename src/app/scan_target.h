// What a target text names and how it is read: the one resolution the
// command-line job and the window share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/target_discovery.h"
#include "engine/ntfs_files.h"

namespace plenova {

struct TScanTarget {
    std::string path;  // absolute, as the views will name it
    TTargetKind kind = DT_FOLDER;
    TSourceKind source = TSourceKind::Slow;
    // A folder on a mounted NTFS volume read whole through its MFT, of
    // which the folder's subtree is kept: the volume's mount point.
    std::string fullScanVolume;
    std::string device;  // the NTFS device behind a volume source, for messages
};

// Classifies a target: a folder (walked, or read through the MFT when it is
// the mount point of an NTFS volume whose device can be read, or when the
// full-volume option asks for it), an NTFS device or image, an ".mft" dump,
// a ".csv"/".tsv" result file, a JSON export of ncdu or gdu (by content), a
// portable device path. nullopt with the
// reason when it is none.
std::optional<TScanTarget> ResolveScanTarget(const std::string& text, bool fullScanNTFSIfPossible,
                                             std::string& reason);

// A target as the user typed it made absolute (symbolic links kept), so that
// exports and the views name real paths; a trailing "/" dropped.
std::string AbsoluteTargetPath(const std::string& given);

struct TTargetRequest {
    std::vector<std::string> given;  // as typed: relative paths, device names, mtp:// forms
    bool fullScanNTFSIfPossible = false;
    // Asked to run with read access to devices: a mounted NTFS volume whose
    // device cannot be read yet is reported in elevateDevice.
    bool admin = false;
};

struct TResolvedTargets {
    std::vector<TScanTarget> targets;  // in the order given
    // The first target that could not be resolved, and why; unreadable when
    // it exists but cannot be read (a device without access).
    std::string failed;
    std::string reason;
    bool unreadable = false;
    bool unreadableDevice = false;  // a block device this process may not read
    // A device that must be read for the request, when admin asked for it and
    // it cannot be read by this process.
    std::string elevateDevice;
    bool Ok() const { return failed.empty() && elevateDevice.empty(); }
};

// Resolves every target; stops at the first one that fails or needs access.
TResolvedTargets ResolveTargets(const TTargetRequest& request);

}  // namespace plenova
