// What the result views show of one scan source, and the amounts they show
// for a record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ntfs_files.h"

namespace plenova {

struct TViewSource {
    TNTFS_FILES* Store = nullptr;
    PMFT_RECORD Root = nullptr;
};

// The root a view shows for a store: MFTRoot, else the folder numbered 5 (the
// NTFS root folder); nullptr when the store has neither.
PMFT_RECORD FindViewRoot(const TNTFS_FILES& store);

// Index of the source whose root heads rec's parent chain; 0 when none does.
uint16_t SourceOfRecord(const std::vector<TViewSource>& sources, const TMFT_RECORD* rec);

// Full path of rec as the store of source writes it.
inline std::u16string SourcePath(const std::vector<TViewSource>& sources, uint16_t source,
                                 const TMFT_RECORD* rec) {
    return sources[source].Store->GetRecordPath(rec);
}

// Whether the store's paths name files on this machine that can be opened,
// dragged or worked on: a folder walk or a mounted volume, not a dump, a
// result file, a JSON export or a portable device.
inline bool HasLocalPaths(const TNTFS_FILES& store) {
    return store.FSourceKind != TSourceKind::DumpFile && !store.WasCSVFile && !store.WasNcduFile &&
           !store.FMTPDevice && store.FPathSeparator == u'/' && !store.FSource.empty() &&
           store.FSource[0] == u'/';
}

// A record the store does not count (a further hard-link name) shows its own
// size and allocation; every other record shows its totals.
inline uint64_t DisplayedSize(const TMFT_RECORD& r) {
    return r.DoNotCountFlag ? r.FileSize : r.SubFoldersTotSize;
}
inline uint64_t DisplayedAllocated(const TMFT_RECORD& r) {
    return r.DoNotCountFlag ? r.AllocSize : r.SubFoldersTotSizeAlloc;
}

}  // namespace plenova
