// Totals of all counted files by file-name extension: the file-type view,
// the treemap's colours by size and the file-type export all read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ntfs_files.h"
#include "filter/filter_types.h"

namespace plenova {

struct TExtensionTotal {
    std::u16string extension;  // ".txt"; empty for names without one
    uint64_t Size = 0;
    uint64_t Allocated = 0;  // files with DoNotCountFlag add nothing
    int32_t Files = 0;
    double PercentOfSize = 0;  // of all sources' totals
    double PercentOfAllocated = 0;
};

struct TExtensionSummary {
    std::vector<TExtensionTotal> ExtSizes;      // largest Size first
    std::vector<std::u16string> ExtSizesTop12;  // twelve keys, "*" filling up
};

// The extension key of a name: its ExtensionOf, lower-cased; empty without
// one or when longer than 15 units.
std::u16string ExtensionKey(std::u16string_view name);

// Totals over every counted file (not folders, not Filtered) of the stores.
// Headless exports pass their include and exclude filters; the window passes
// none. At most 10,000 distinct keys: further ones count under the empty key.
TExtensionSummary BuildExtensionSummary(const TNTFS_FILES_ARRAY& stores,
                                        const TFilters_AND& include = {},
                                        const TFilters_AND& exclude = {}, bool fullpath = false);

}  // namespace plenova
