// Numbering of records in name order.
#pragma once

#include <cstdint>

#include "engine/mft_record.h"

namespace plenova {

// Numbers the subtree of p depth-first, parent before children, siblings in
// name order (CompareNames, then the previous SortNameIndex), starting at
// index and advancing it. Sorts every Children list it passes.
void SetNameSortIndex(PMFT_RECORD p, int32_t& index);

// The sibling order SetNameSortIndex uses; a missing record sorts last.
bool NameOrderLess(const TMFT_RECORD* a, const TMFT_RECORD* b);

}  // namespace plenova
