// What changed between two scans of one target: the records of the earlier
// scan (the baseline: a result file, a dump, another scan) matched with the
// current ones by full path, exact bytes. A folder's change is the
// difference of its two totals, so removed files count in it; a file that
// only one side has is new or removed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/filter_settings.h"

namespace plenova {

class TNTFS_FILES;
class TScanSession;
class TTreeComparison;
struct TMFT_RECORD;

struct TFolderChange {
    std::u16string path;
    uint64_t before = 0;  // 0 for a new folder
    uint64_t now = 0;     // 0 for a removed one
    int64_t Change() const { return static_cast<int64_t>(now) - static_cast<int64_t>(before); }
};

struct TScanComparison {
    uint64_t sizeBefore = 0, sizeNow = 0;  // the roots' totals
    int64_t newFiles = 0, removedFiles = 0;
    std::vector<TFolderChange> grown;   // largest growth first
    std::vector<TFolderChange> shrunk;  // largest shrink first
    int64_t Change() const {
        return static_cast<int64_t>(sizeNow) - static_cast<int64_t>(sizeBefore);
    }
};

// The baseline's size of each record of the current scan that it has.
using TSizesBefore = std::unordered_map<const TMFT_RECORD*, uint64_t>;

// The baseline (a result file, a dump) read as a target of its own, with the
// filters the scan it is compared with had; nullptr with the reason when it
// cannot be read.
std::unique_ptr<TScanSession> ScanBaseline(const std::string& path, const TFilterSettings& filters,
                                           bool showMaxModifiedDate, std::string& failure);

// Compares now with before (one source each, the same root path); keeps the
// top folders of each direction, and fills sizesBefore when given (for an
// export's change columns) and rows with every matched record's size then
// (for the window's). nullopt with the reason when the baseline is of
// another target or has no root.
std::optional<TScanComparison> CompareScans(const TNTFS_FILES& now, const TNTFS_FILES& before,
                                            size_t top, std::string& failure,
                                            TSizesBefore* sizesBefore = nullptr,
                                            TTreeComparison* rows = nullptr);

}  // namespace plenova
