// Small scanned stores for the view tests: totals computed and records
// numbered in name order, as after a scan.
#pragma once

#include <QString>

#include "engine/name_sort.h"
#include "engine/store_builder.h"

namespace plenova::testing {

inline void FinishScan(TNTFS_FILES_ARRAY& stores) {
    int32_t index = 1;
    for (auto& store : stores) {
        store->CalculateDirSizes(true, false, true, false, false);
        SetNameSortIndex(store->MFTRoot, index);
    }
}

inline QString Q(const char16_t* text) {
    return QString::fromUtf16(text);
}

inline std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

}  // namespace plenova::testing
