// The ranked file list: the top records of all sources by the sort column,
// restricted by the search text, with the other members of a duplicate group
// as child rows. Each store's records are sorted once per order and merged,
// so only the rows shown are ever taken from the sorted lists.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ntfs_files.h"
#include "filter/filter_types.h"
#include "views/duplicates.h"
#include "views/file_order.h"
#include "views/node_tree.h"
#include "views/size_format.h"
#include "views/view_source.h"

namespace plenova {

enum TFileColumn : int {
    kFileName = 0,
    kFilePercent = 1,
    kFileSize = 2,
    kFileModified = 3,
    kFileAttributes = 4,
    kFileAllocated = 5,
    kFilePath = 6,
    kFileDupCount = 7,
    kFileDupSize = 8,
    kFilePermissions = 9,
    kFileOwner = 10,
    kFileGroup = 11,
    kFileColumnCount = 12,
};

inline constexpr int64_t kDefaultMaxFiles = 1000;

struct TFileListOptions {
    int64_t Limit = kDefaultMaxFiles;  // 0 = every record
    std::u16string SearchText;
    bool MatchPath = false;    // "Match entire path"
    bool ShowFolders = false;  // "Folders"
    TDuplicateMethod Duplicates = kDupNone;
    bool DuplicatesOnly = false;
    // Asked to stop; checked, like ProcessEvents called, every 10,000
    // positions of a store.
    const std::atomic<bool>* Cancel = nullptr;
    std::function<void()> ProcessEvents;
    std::function<void(int)> DuplicateProgress;
};

// What a header click asks of the window.
enum class THeaderAction { Ignored, Reload, SortedInPlace };

class TFileList {
  public:
    // Fills the list from the stores whose roots the folder tree shows.
    void LoadFileList(TNTFS_FILES_ARRAY& stores, const std::vector<TViewSource>& sources,
                      const TFileListOptions& options);
    // A new scan's lists arrived: the stores' sorted copies are stale.
    void InvalidateSortedLists();
    void Clear();

    const TNodeTree& Nodes() const { return FNodes; }
    TNodeTree& Nodes() { return FNodes; }
    const std::vector<TViewSource>& Sources() const { return FSources; }
    const TMFT_RECORD& Record(TNodeId id) const { return *FNodes.Node(id).Record; }
    std::u16string FullPath(TNodeId id) const;
    // The row's hint (RecordNote); empty for most rows.
    QString RowNote(TNodeId id, const TSizeFormat& format) const;
    bool Loaded() const { return Got100Files; }

    // The parsed search and whether it matched against full paths.
    const TFilters_AND& Filters() const { return filters; }
    bool FiltersChanged() const { return filterschanged; }
    void FragmentsRebuilt() { filterschanged = false; }
    bool PathMatching() const { return FPathMatching; }

    // --- sorting ---
    TFileColumn SortColumn() const { return FSortColumn; }
    bool SortDescending() const { return FSortDescending; }
    void SetSort(TFileColumn column, bool descending) {
        FSortColumn = column;
        FSortDescending = descending;
    }
    // A header click: with a limit the list must be reloaded in the new
    // order; without one the loaded rows are sorted where they are.
    THeaderAction HeaderClick(int column, int64_t limit);
    // The order a column loads by and whether the merge runs reversed.
    static TFileOrder OrderOfColumn(TFileColumn column);
    static bool NaturallyDescending(TFileColumn column);

    // --- cells and texts ---
    QString CellText(TNodeId id, TFileColumn column, const TSizeFormat& format) const;
    // The record's displayed size (sorted by size) or allocation as a share
    // of the same amount over every source's root.
    double PercentOfDrive(TNodeId id) const;
    int64_t TotFilesNum = 0;
    uint64_t TotFilesSize = 0;
    uint64_t TotFilesAlloc = 0;
    // "(n files  Total Size: s  Allocated: a)", empty for an empty list.
    QString ListTotalsText(const TSizeFormat& format) const;
    // "Selected Files: n  Total Size: s  Allocated: a" over the selected
    // rows that are not deleted; empty for none.
    QString SelectionTotalsText(const TSizeFormat& format) const;

  private:
    void SortStores(TFileOrder order);
    void AddDuplicateRows(TDuplicateMethod method);
    void SortLoadedRows();

    TNodeTree FNodes;
    std::vector<TViewSource> FSources;
    // Each store's records in LastSortMethod order; the stores' own lists
    // keep their order, which their number indexes point into.
    std::vector<std::vector<PMFT_RECORD>> FSorted;
    std::vector<const TNTFS_FILES*> FSortedStores;
    TFileOrder LastSortMethod = TFileOrder::None;
    TFilters_AND filters;
    bool filterschanged = false;
    bool FPathMatching = false;
    bool Got100Files = false;
    TFileColumn FSortColumn = kFileAllocated;
    bool FSortDescending = true;
};

}  // namespace plenova
