// What each row of the shown scan was in an earlier scan of the same target
// (the baseline): its size then, so that the views show the change. Kept by
// the records' name-order numbers in one array (16 bytes a record), not by
// pointer; a record the baseline did not have (new, or made by a change of
// the disk since) has no size then.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "views/tree_item.h"

namespace plenova {

enum class TChangeState { New, Grown, Shrunk, Unchanged };

class TTreeComparison {
  public:
    // Where the baseline came from and when it was made (0: not known).
    std::u16string Baseline;
    TDateTime BaselineDate = 0;
    // Files this scan has and the baseline has not, and the other way round.
    int64_t NewFiles = 0;
    int64_t RemovedFiles = 0;
    // The sources' totals in both scans (of the sources compared).
    uint64_t SizeBefore = 0;
    uint64_t SizeNow = 0;
    // Sources of the shown scan the baseline has no source of the same root for.
    std::vector<std::u16string> Unmatched;

    // Room for the rows of this many records (their numbers run from 1).
    void Reserve(size_t records) { FThen.reserve(records + 1); }
    // The baseline had `now` with this size (a folder: its total, and the
    // total of its own files).
    void SetBefore(const TMFT_RECORD& now, uint64_t size, uint64_t ownFiles);

    // The item's size in the baseline; none for a new row. A group's is its
    // folder's own files then.
    std::optional<uint64_t> SizeThen(const TTreeItem& item) const;
    TChangeState StateOf(const TTreeItem& item) const;
    // The size now less the size then (the size now for a new row).
    int64_t Change(const TTreeItem& item) const;
    // The change as a share of the size then, in percent; none for a new
    // row or one that was empty.
    std::optional<double> ChangePercent(const TTreeItem& item) const;
    int64_t TotalChange() const {
        return static_cast<int64_t>(SizeNow) - static_cast<int64_t>(SizeBefore);
    }

  private:
    struct TThen {
        uint64_t size = kNone;
        uint64_t ownFiles = 0;
    };
    static constexpr uint64_t kNone = UINT64_MAX;
    std::vector<TThen> FThen;  // by SortNameIndex
};

}  // namespace plenova
