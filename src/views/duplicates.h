// Duplicate detection: records of all stores that look like copies of each
// other (name up to copy decorations, size, contents, optionally date) are
// grouped in one pass over all records in duplicate order.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "engine/ntfs_files.h"

namespace plenova {

enum TDuplicateMethod : uint8_t { kDupNone = 0, kDupNameSize = 1, kDupNameSizeDate = 2 };

// The comparison key of a name: folded, without a " (n)" or " - copy" suffix
// before the extension.
std::u16string NormalizeDuplicateName(std::u16string_view name);

// Name, then size descending, contents descending, date descending (when
// they differ by more than 0.00001 days), then name order; empty entries last.
bool DuplicateOrderLess(const TMFT_RECORD* a, const TMFT_RECORD* b);

// Rebuilds the groups when method differs from the first store's
// DuplicatesLocatedMethod and is not kDupNone. progress receives percents as
// they grow by more than 4; cancel (the pass's own flag, never a store's:
// a cancelled scan leaves its flag set) stops the pass, which then records
// no method.
void LocateDuplicates(TNTFS_FILES_ARRAY& stores, TDuplicateMethod method,
                      const std::function<void(int)>& progress = {},
                      const std::atomic<bool>* cancel = nullptr);

}  // namespace plenova
