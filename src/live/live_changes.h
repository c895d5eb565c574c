// Where the changes a folder monitor reported land in a walked store: the
// folder record that holds each changed name, and the name (exact bytes),
// ready for the store to read again (TNTFS_FILES::RefreshNames). What
// happened to a name matters less than what is there when it is read: a
// name removed and written again (an editor's save by rename) is read
// again, not lost.
#pragma once

#include <string>
#include <vector>

#include "engine/ntfs_files.h"
#include "live/folder_monitor.h"

namespace plenova {

// Each function that finds names leaves every record's children laid out
// as they are (LayOutAllChildren), as RefreshNames needs them.
//
// The changes, reported below the store's source folder, as names in its
// folder records, each once. A change inside a folder the store does not
// have yet (a new one) lands on the nearest folder it has, as that folder's
// new name: reading it walks the new folder whole. A change of the source
// folder itself ("") is left to SourceRemoved.
std::vector<TNTFS_FILES::TNameInFolder> NamesChanged(TNTFS_FILES& store,
                                                     const std::vector<TFolderItemInfo>& changes);

// Mounts that appeared at folders of the source (paths below it): what the
// store holds below each such folder, which leaves the totals, as a rescan
// would show it (a mount point is recorded, not entered).
std::vector<PMFT_RECORD> RecordsCoveredByMounts(TNTFS_FILES& store,
                                                const std::vector<std::string>& mountPoints);
// Mounts that went from folders of the source: every name each such folder
// holds again, to be read (a folder in it walked whole).
std::vector<TNTFS_FILES::TNameInFolder> NamesUncoveredByUnmounts(
    TNTFS_FILES& store, const std::vector<std::string>& mountPoints);

// Whether the source folder itself was removed or moved away: everything
// of the store leaves the totals (RemoveRecords of its root).
bool SourceRemoved(const std::vector<TFolderItemInfo>& changes);

// After changes were lost (the kernel's queue overflowed): every folder
// whose modification time differs from its record's, with every name it
// holds now or held.
std::vector<TNTFS_FILES::TNameInFolder> NamesOfChangedFolders(TNTFS_FILES& store);

}  // namespace plenova
