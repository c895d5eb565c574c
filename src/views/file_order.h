// The orders of the ranked file list and the merge that takes the top of
// several stores' sorted lists without sorting their union.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/mft_record.h"

namespace plenova {

enum class TFileOrder : uint8_t {
    None,  // not sorted yet
    BySize,
    ByAttributes,
    ByAllocated,
    ByDate,
    ByName,
    ByNameIndex,
    ByDupCount,
    ByDupSize,
    // Ascending, unlike the numeric orders above.
    ByPermissions,
    ByOwner,
    ByGroup,
};

// Negative when a comes first. Ties end in SortNameIndex (ascending; the
// duplicate orders descending) except that two records without a duplicate
// group compare equal under the duplicate orders. A missing record comes
// after any record.
int CompareFileRecords(const TMFT_RECORD* a, const TMFT_RECORD* b, TFileOrder order);

// Sorts records into order (stable), leaving out missing ones. The numeric
// orders sort extracted keys, which gives the comparison's order without
// chasing a pointer per comparison.
void SortFileRecords(std::vector<PMFT_RECORD>& records, TFileOrder order);

// A k-way merge over lists each sorted by one order: every call yields the
// best remaining head, the earlier list winning ties. Reversed, the lists
// are read from their ends and the largest head wins.
class TSortedMulti {
  public:
    TSortedMulti(std::vector<std::span<const PMFT_RECORD>> lists, TFileOrder order, bool reversed);
    // False (both indexes -1) when every list is exhausted; otherwise the
    // list index and the position taken in it.
    bool GetTopRecord(int32_t& mindex, int64_t& findex);

  private:
    std::vector<std::span<const PMFT_RECORD>> FLists;
    std::vector<int64_t> CurrentIndex;
    TFileOrder FSortFunction;
    bool FReversed;
};

}  // namespace plenova
