/*
 * Numbers a record tree in name order with a loop that takes a record, numbers it, sorts its
 * children and stacks them.
 */
#include "engine/name_sort.h"

#include <algorithm>
#include <vector>

#include "engine/name_fold.h"

namespace plenova {

bool NameOrderLess(const TMFT_RECORD* a, const TMFT_RECORD* b) {
    if (!a || !b) return a && !b;
    const int32_t byName = CompareNames(a->Filename, b->Filename);
    if (byName != 0) return byName < 0;
    return a->SortNameIndex < b->SortNameIndex;
}

void SetNameSortIndex(PMFT_RECORD p, int32_t& index) {
    // An explicit stack: folder trees can be deeper than a thread's stack.
    std::vector<PMFT_RECORD> pending;
    if (p) pending.push_back(p);
    while (!pending.empty()) {
        PMFT_RECORD rec = pending.back();
        pending.pop_back();
        if (!rec) continue;
        rec->SortNameIndex = index++;
        auto children = rec->Children();
        if (children.empty()) continue;
        // The children still carry their previous numbers here, which settle ties between equal
        // names.
        std::sort(children.begin(), children.end(), NameOrderLess);
        // Stacked in reverse, so the first sibling comes off next and its whole subtree is
        // numbered before the second.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

}  // namespace plenova
