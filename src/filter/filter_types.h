// A parsed filter: groups of terms. A group matches when any of its terms
// matches; the filter matches when every group does; an empty filter matches
// everything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "filter/filter_regex.h"

namespace plenova {

// What a comparison term compares.
enum : int32_t {
    kCompareNone = 0,
    kCompareSize = 1,
    kCompareAllocated = 2,
    kCompareDate = 3,
    kCompareNameLength = 4,
    kComparePathLength = 5,
    kCompareDupCount = 6,
    kCompareDupSize = 7,
};

// Comparison operators.
enum : int32_t {
    kOpNone = 0,
    kOpEqual = 1,
    kOpGreater = 2,
    kOpGreaterEqual = 3,
    kOpLess = 4,
    kOpLessEqual = 5
};

struct TFilterItem {
    std::u16string filtertext;  // folded through the name-fold table
    int32_t filtertextlength = 0;
    bool wildcards = false;
    bool fileextension = false;      // "*.ext"
    bool FilterNoExtension = false;  // "*."
    bool backslash = false;          // names a path: contains a separator
    bool NOTFlag = false;
    int32_t sizeoptype = kCompareNone;
    int32_t sizeop = kOpNone;
    uint64_t sizebytes = 0;
    int32_t sodate = 0;  // local day number
    bool foldersonly = false;
    bool filesonly = false;
    bool dupsonly = false;
    std::optional<TFilterRegex> regex;
};

using TFilters_OR = std::vector<TFilterItem>;
using TFilters_AND = std::vector<TFilters_OR>;

}  // namespace plenova
