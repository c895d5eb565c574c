/*
 * Builds the ranked rows by sorting a private copy of each store's records, merging the copies in
 * the sort column's order and keeping what passes the filter until the limit is reached.
 * LoadFileList settles sources, duplicates and filters first, then has SortStores prepare the
 * copies, merges them and fills the node tree, with duplicate members as children last. The sorted
 * copies outlive a load and are reused while stores and order stay the same. Cells are worked out
 * from the records on request, so the records must outlive the rows.
 */
#include "views/file_list.h"

#include <algorithm>

#include "engine/saturating.h"
#include "filter/filter_match.h"
#include "filter/filter_parse.h"
#include "views/posix_details.h"
#include "views/record_notes.h"

namespace plenova {

namespace {

constexpr int64_t kEventInterval = 10000;

// A negated folders-only term does not count: only a term asking for folders lets them in while
// the "Folders" option is off.
bool AnyFoldersOnlyTerm(const TFilters_AND& filters) {
    for (const auto& group : filters)
        for (const auto& item : group)
            if (item.foldersonly && !item.NOTFlag) return true;
    return false;
}

// Columns of names and letters sort ascending on their first click.
bool AscendingFirst(TFileColumn column) {
    return column == kFileName || column == kFileAttributes || column == kFilePath ||
           column == kFilePermissions || column == kFileOwner || column == kFileGroup;
}

}  // namespace

TFileOrder TFileList::OrderOfColumn(TFileColumn column) {
    switch (column) {
        case kFileName:
            return TFileOrder::ByName;
        case kFileSize:
            return TFileOrder::BySize;
        case kFileModified:
            return TFileOrder::ByDate;
        case kFileAttributes:
            return TFileOrder::ByAttributes;
        case kFilePath:
            return TFileOrder::ByNameIndex;
        case kFileDupCount:
            return TFileOrder::ByDupCount;
        case kFileDupSize:
            return TFileOrder::ByDupSize;
        case kFilePermissions:
            return TFileOrder::ByPermissions;
        case kFileOwner:
            return TFileOrder::ByOwner;
        case kFileGroup:
            return TFileOrder::ByGroup;
        case kFilePercent:
        case kFileAllocated:
        default:
            return TFileOrder::ByAllocated;
    }
}

// Tells which way the order itself runs, not how a first click sorts: attributes run descending
// here, yet AscendingFirst starts them ascending, so their first click gives a reversed merge.
bool TFileList::NaturallyDescending(TFileColumn column) {
    switch (column) {
        case kFileName:
        case kFilePath:
        case kFilePermissions:
        case kFileOwner:
        case kFileGroup:
            return false;
        default:
            return true;
    }
}

// The sorted copies and the sources stay, so a reload in the same order need not sort again.
void TFileList::Clear() {
    FNodes.Clear();
    TotFilesNum = 0;
    TotFilesSize = 0;
    TotFilesAlloc = 0;
}

void TFileList::InvalidateSortedLists() {
    FSorted.clear();
    FSortedStores.clear();
    LastSortMethod = TFileOrder::None;
    Got100Files = false;
}

void TFileList::SortStores(TFileOrder order) {
    std::vector<const TNTFS_FILES*> current;
    bool sizesMatch = FSorted.size() == FSources.size();
    for (size_t i = 0; i < FSources.size(); ++i) {
        current.push_back(FSources[i].Store);
        // Sorted copies leave out empty slots, so they are never longer.
        if (sizesMatch && FSorted[i].size() > FSources[i].Store->FFileList.size())
            sizesMatch = false;
    }
    // Different stores, or a copy longer than its store's list, force new copies. A list that
    // grew, or was replaced at the same length, passes this test, which is why
    // InvalidateSortedLists has to be called after a scan.
    if (current != FSortedStores || !sizesMatch) {
        FSorted.assign(FSources.size(), {});
        for (size_t i = 0; i < FSources.size(); ++i)
            FSorted[i] = FSources[i].Store->FFileList;
        FSortedStores = current;
        LastSortMethod = TFileOrder::None;
    }
    if (order == LastSortMethod) return;
    for (auto& list : FSorted)
        SortFileRecords(list, order);
    LastSortMethod = order;
}

void TFileList::LoadFileList(TNTFS_FILES_ARRAY& stores, const std::vector<TViewSource>& sources,
                             const TFileListOptions& options) {
    FSources = sources;
    // Comes before the rows are built, as AddDuplicateRows and the duplicate columns read the
    // records' DupFiles.
    LocateDuplicates(stores, options.Duplicates, options.DuplicateProgress, options.Cancel);

    std::u16string search = options.SearchText;
    if (options.DuplicatesOnly && options.Duplicates != kDupNone) search += u" =dup";
    ClearFilters(filters);
    FPathMatching = options.MatchPath;
    // The parser folds each term itself; a regular expression stays as typed.
    ParseFilter(search, filters, FPathMatching);
    filterschanged = true;
    const bool foldersAdmitted = options.ShowFolders || AnyFoldersOnlyTerm(filters);

    Clear();
    const TFileOrder order = OrderOfColumn(FSortColumn);
    // Size sorted descending runs the way its order does, so true != true gives false; name sorted
    // descending gives true != false and the merge runs backwards.
    const bool reversed = FSortDescending != NaturallyDescending(FSortColumn);
    SortStores(order);

    // The spans look into FSorted, so nothing may change those vectors until the merge is done.
    std::vector<std::span<const PMFT_RECORD>> lists(FSorted.begin(), FSorted.end());
    TSortedMulti merge(std::move(lists), order, reversed);
    std::vector<TMatchContext> contexts(FSources.size());
    for (size_t i = 0; i < FSources.size(); ++i)
        contexts[i].separator = FSources[i].Store->FPathSeparator;

    std::vector<std::pair<PMFT_RECORD, uint16_t>> rows;
    int32_t m = 0;
    int64_t position = 0;
    while (merge.GetTopRecord(m, position)) {
        if (position % kEventInterval == 0) {
            if (options.ProcessEvents) options.ProcessEvents();
            if (options.Cancel && options.Cancel->load(std::memory_order_relaxed)) break;
        }
        PMFT_RECORD r = FSorted[static_cast<size_t>(m)][static_cast<size_t>(position)];
        if (!r || r->Filtered || r->Deleted || (r->IsFolder() && !foldersAdmitted)) continue;
        if (!MatchRecord(*r, filters, FPathMatching, TSizeTerms::Evaluated,
                         contexts[static_cast<size_t>(m)]))
            continue;
        rows.emplace_back(r, static_cast<uint16_t>(m));
        AddSaturating(TotFilesSize, r->FileSize);
        AddSaturating(TotFilesAlloc, r->CountedAllocation());
        // Only accepted rows count towards the limit: 1,000 means 1,000 matches, not 1,000 records
        // looked at. The totals then cover just these rows.
        if (options.Limit > 0 && static_cast<int64_t>(rows.size()) >= options.Limit) break;
    }
    TotFilesNum = static_cast<int64_t>(rows.size());

    // The new nodes have consecutive ids from first on, in merge order, which SortLoadedRows later
    // uses to break ties.
    const TNodeId first = FNodes.AddChildren(kRootNode, static_cast<uint32_t>(rows.size()), {});
    for (size_t i = 0; i < rows.size(); ++i) {
        TViewNode& node = FNodes.Node(first + static_cast<TNodeId>(i));
        node.Record = rows[i].first;
        node.Date = rows[i].first->ModifiedDate;
        node.Source = rows[i].second;
    }
    AddDuplicateRows(options.Duplicates);
    Got100Files = true;
}

// Gives each listed member of a group the other members as children: with three copies all listed,
// each of the three rows gets two, six child rows in all. These children are neither filtered nor
// added to the totals.
void TFileList::AddDuplicateRows(TDuplicateMethod method) {
    if (method == kDupNone) return;
    const auto top = FNodes.Children(kRootNode);
    // The ids are copied because the loop adds nodes to the tree it walks.
    const std::vector<TNodeId> rows(top.begin(), top.end());
    for (TNodeId row : rows) {
        const TMFT_RECORD* r = FNodes.Node(row).Record;
        if (!r->DupFiles) continue;
        std::vector<PMFT_RECORD> others;
        for (PMFT_RECORD member : r->DupFiles->dupfiles)
            if (member != r) others.push_back(member);
        if (others.empty()) continue;
        const TNodeId first = FNodes.AddChildren(row, static_cast<uint32_t>(others.size()), {});
        for (size_t i = 0; i < others.size(); ++i) {
            TViewNode& node = FNodes.Node(first + static_cast<TNodeId>(i));
            node.Record = others[i];
            node.Date = others[i]->ModifiedDate;
            // A copy may lie in another source than the row above it, so its own source is looked
            // up.
            node.Source = SourceOfRecord(FSources, others[i]);
        }
    }
}

std::u16string TFileList::FullPath(TNodeId id) const {
    return SourcePath(FSources, FNodes.Node(id).Source, FNodes.Node(id).Record);
}

// A limited list holds only the top rows of the old order, so a new order, or even the other
// direction, may need records that were not loaded. Without a limit every match is already there
// and sorting is enough.
THeaderAction TFileList::HeaderClick(int column, int64_t limit) {
    if (column < 0 || column >= kFileColumnCount) return THeaderAction::Ignored;
    if (column == FSortColumn) {
        FSortDescending = !FSortDescending;
    } else {
        FSortColumn = static_cast<TFileColumn>(column);
        FSortDescending = !AscendingFirst(FSortColumn);
    }
    if (limit > 0) return THeaderAction::Reload;
    SortLoadedRows();
    return THeaderAction::SortedInPlace;
}

void TFileList::SortLoadedRows() {
    const TFileOrder order = OrderOfColumn(FSortColumn);
    const bool reversed = FSortDescending != NaturallyDescending(FSortColumn);
    FNodes.SortChildren([&](TNodeId a, TNodeId b) {
        const int c = CompareFileRecords(FNodes.Node(a).Record, FNodes.Node(b).Record, order);
        // Both directions compare strictly and equal records fall back on their ids, so turning
        // the direction round mirrors the rows, ties included.
        if (c != 0) return reversed ? c > 0 : c < 0;
        return reversed ? a > b : a < b;
    });
}

// Only sorting by size switches to sizes; the other columns use allocations, so a row's percentage
// can change when the list is sorted anew. With two roots of 100 each, a file of 50 is a quarter
// of the whole.
double TFileList::PercentOfDrive(TNodeId id) const {
    const TMFT_RECORD& r = Record(id);
    if (r.Deleted) return 0;
    const bool bySize = FSortColumn == kFileSize;
    double whole = 0;
    for (const TViewSource& s : FSources)
        if (s.Root)
            whole +=
                static_cast<double>(bySize ? DisplayedSize(*s.Root) : DisplayedAllocated(*s.Root));
    return Percentage(static_cast<double>(bySize ? DisplayedSize(r) : DisplayedAllocated(r)),
                      whole);
}

QString TFileList::RowNote(TNodeId id, const TSizeFormat& format) const {
    const TViewNode& n = FNodes.Node(id);
    if (n.Source >= FSources.size() || !FSources[n.Source].Store) return {};
    return RecordNote(*FSources[n.Source].Store, *n.Record, format);
}

QString TFileList::CellText(TNodeId id, TFileColumn column, const TSizeFormat& format) const {
    const TViewNode& n = FNodes.Node(id);
    const TMFT_RECORD& r = *n.Record;
    switch (column) {
        case kFileName:
            return ToQString(r.Name());
        case kFilePercent:
            return PercentText(PercentOfDrive(id), format);
        case kFileSize:
            return BoundedText(r, FormatSize(DisplayedSize(r), format));
        case kFileModified:
            return DateText(r.ModifiedDate, format.locale);
        case kFileAttributes:
            return AttributeLetters(r.DOSAttrib);
        case kFilePermissions:
            return PermissionsText(r.Mode);
        case kFileOwner:
        case kFileGroup:
            if (n.Source >= FSources.size() || !FSources[n.Source].Store) return {};
            return column == kFileOwner ? OwnerText(*FSources[n.Source].Store, r)
                                        : GroupText(*FSources[n.Source].Store, r);
        case kFileAllocated:
            return BoundedText(r, AllocatedText(DisplayedAllocated(r), r.DoNotCountFlag, format));
        case kFilePath:
            return ToQString(FullPath(id));
        case kFileDupCount:
            return r.DupFiles ? QString::number(r.DupFiles->dupcount) : QString();
        case kFileDupSize:
            // A displayed size of 1,000 bytes and a dupcount of 3 give 3,000; the count is widened
            // first so that the product is formed in 64 bits.
            return r.DupFiles
                       ? FormatSize(DisplayedSize(r) * static_cast<uint64_t>(r.DupFiles->dupcount),
                                    format)
                       : QString();
        default:
            return {};
    }
}

QString TFileList::ListTotalsText(const TSizeFormat& format) const {
    if (TotFilesNum == 0) return {};
    // All six values go into one arg call, which replaces the markers in a single pass, so a "%1"
    // inside an inserted text is not filled in again.
    return QStringLiteral("(%1 %2  %3: %4  %5: %6)")
        .arg(CountText(static_cast<double>(TotFilesNum), format.locale), format.Tr("files"),
             format.Tr("Total Size"), FormatSize(TotFilesSize, format), format.Tr("Allocated"),
             FormatSize(TotFilesAlloc, format));
}

QString TFileList::SelectionTotalsText(const TSizeFormat& format) const {
    int64_t count = 0;
    uint64_t size = 0, allocated = 0;
    for (TNodeId id : FNodes.SelectedNodes()) {
        const TMFT_RECORD& r = Record(id);
        if (r.Deleted) continue;
        ++count;
        // The size comes from SubFoldersTotSize here, unlike the list's own total, which adds
        // FileSize.
        AddSaturating(size, r.SubFoldersTotSize);
        AddSaturating(allocated, r.CountedAllocation());
    }
    return count == 0 ? QString() : SelectedFilesText(count, size, allocated, format);
}

}  // namespace plenova
