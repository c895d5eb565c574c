// Records of items that are gone from the disk leaving a store.
#include "engine/ntfs_files.h"

namespace plenova {

int64_t TNTFS_FILES::RemoveRecords(const std::vector<PMFT_RECORD>& records) {
    // Every record under its parent, filtered and deleted ones included, so
    // that nothing below a removed folder is missed.
    LayOutAllChildren();
    int64_t marked = 0;
    std::vector<PMFT_RECORD> pending;
    for (PMFT_RECORD rec : records) {
        if (!rec || rec->Deleted) continue;
        pending.push_back(rec);
        while (!pending.empty()) {
            PMFT_RECORD r = pending.back();
            pending.pop_back();
            if (r->Deleted) continue;
            r->Deleted = true;
            ++marked;
            for (PMFT_RECORD child : r->Children())
                pending.push_back(child);
        }
    }
    const TTotalsRun last = FLastTotals;
    CalculateDirSizes(/*reset=*/true, last.wascsvfile, last.csvHasFiles, last.foldersOnly,
                      last.ignoreFilter);
    return marked;
}

}  // namespace plenova
