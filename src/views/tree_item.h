// A row of the folder tree named by what it shows rather than by its node:
// a file or folder record, or the "Files in" group of a folder's own files.
// Node ids last as long as one tree; an item lasts as long as the records,
// so the treemap draws, hits and outlines items and the tree finds the
// node of one when it is asked for.
#pragma once

#include <cstdint>

#include "engine/date_time.h"
#include "engine/mft_record.h"

namespace plenova {

inline constexpr int32_t kDefaultFileNodeMinGroupSize = 4;

struct TTreeItem {
    const TMFT_RECORD* Record = nullptr;  // for a group: the folder whose files it gathers
    bool Group = false;

    bool Empty() const { return Record == nullptr; }
    bool operator==(const TTreeItem&) const = default;
};

// Whether a record takes part in the views: an applied filter hides the
// records it does not keep.
inline bool IsShownRecord(const TMFT_RECORD* r) {
    return r && !r->Filtered;
}

// How a folder's own files are shown: gathered under one "Files in" group
// when the folder holds at least MinSize of them, else each beside the
// folders. A folders-only filter turns groups off.
struct TFileGrouping {
    bool Enabled = true;
    int32_t MinSize = kDefaultFileNodeMinGroupSize;  // 0 = no groups

    bool Groups(const TMFT_RECORD& folder) const {
        return Enabled && MinSize > 0 && folder.ThisFolderNumFiles() >= MinSize;
    }
};

// What a row is sorted by: its item and the date its Modified column
// shows (a group's newest file date).
struct TTreeRow {
    TTreeItem Item;
    TDateTime Date = 0;
};

// The values a row shows in the columns: a record's own, and for a group
// its folder's with the folder's own files as its whole content.
inline uint64_t RowSize(const TTreeItem& item) {
    return item.Group ? item.Record->ThisFolderTotSize() : item.Record->SubFoldersTotSize;
}
inline uint64_t RowAllocated(const TTreeItem& item) {
    return item.Group ? item.Record->ThisFolderTotSizeAlloc() : item.Record->SubFoldersTotSizeAlloc;
}
inline int64_t RowFiles(const TTreeItem& item) {
    return item.Group ? item.Record->ThisFolderNumFiles() : item.Record->SubFoldersNumFiles();
}
inline int64_t RowFolders(const TTreeItem& item) {
    return item.Group ? item.Record->ThisFolderNumDirs() : item.Record->SubFoldersNumDirs();
}

}  // namespace plenova
