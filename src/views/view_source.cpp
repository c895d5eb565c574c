/*
 * Finds the record a store's view starts from and, in the other direction, the source a record
 * belongs to.
 */
#include "views/view_source.h"

namespace plenova {

PMFT_RECORD FindViewRoot(const TNTFS_FILES& store) {
    if (store.MFTRoot) return store.MFTRoot;
    const int32_t index = store.SearchDirRec(kRootRecNo);
    return index >= 0 ? store.FDirList[static_cast<size_t>(index)] : nullptr;
}

uint16_t SourceOfRecord(const std::vector<TViewSource>& sources, const TMFT_RECORD* rec) {
    const TMFT_RECORD* top = rec;
    // Just the topmost record is compared, so a Root that has a parent itself is not matched.
    while (top && top->ParentMFTRec)
        top = top->ParentMFTRec;
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].Root == top) return static_cast<uint16_t>(i);
    return 0;
}

}  // namespace plenova
