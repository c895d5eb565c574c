/*
 * Keeps a scan's stores, folder tree, extension totals and optional comparison in step. Filtering,
 * removals and disk changes alter the stores first and then go through LoadViews, which builds new
 * views over them. The tree holds a plain pointer to the comparison, so each replacement of either
 * must connect them again. Refilter also repeats the comparison, because the baseline has to be
 * read with the same filters.
 */
#include "app/scan_result.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/scan_comparison.h"
#include "engine/diagnostic_log.h"
#include "engine/failure_text.h"
#include "engine/file_name_encoding.h"
#include "live/live_changes.h"
#include "views/view_source.h"

namespace plenova {

void TScanResult::LoadViews(const TTreeLoadOptions& load) {
    // Built aside, so the old tree stays in place until the new one is loaded and has its
    // comparison.
    auto tree = std::make_unique<TFolderTree>();
    LoadError = tree->LoadTree(Session->Stores(), load);
    // The rows keep their sizes then: a record keeps its number.
    tree->SetComparison(Comparison.get());
    Tree = std::move(tree);
    Summary = BuildExtensionSummary(Session->Stores());
}

void TScanResult::Refilter(const TFilterSettings& filters, TTreeLoadOptions load) {
    // Set before anything else, because CompareWith below reads the baseline with these filters.
    Filters = filters;
    RemovedOnly = false;
    for (auto& store : Session->Stores())
        ApplyFilters(*store, filters, TFilterPass::Again);
    load.FoldersOnlyFilter = filters.FoldersOnly();
    // The tree first gets the old comparison; CompareWith then replaces it.
    LoadViews(load);
    // The baseline is read again with the new filters: a change compares
    // what both scans keep.
    if (!Baseline.empty())
        if (const std::string failure = CompareWith(
                Baseline, Session->Stores().empty() || Session->Stores()[0]->FShowMaxModifiedDate);
            !failure.empty()) {
            // The old figures were made with other filters, so the comparison is dropped rather
            // than kept.
            WriteLogLine("The comparison ends: " + failure);
            StopComparing();
        }
}

// Everything is gathered in local variables and stored in the members only at the end, so an early
// return leaves a former comparison as it was.
std::string TScanResult::CompareWith(const std::string& baseline, bool showMaxModifiedDate) {
    std::string failure;
    // This session ends with the function. The comparison is therefore given sizes, and no
    // baseline record is needed later.
    const std::unique_ptr<TScanSession> before =
        ScanBaseline(baseline, Filters, showMaxModifiedDate, failure);
    if (!before) return "cannot read the baseline: " + failure;
    auto comparison = std::make_unique<TTreeComparison>();
    comparison->Baseline = BytesToUtf16(baseline);
    size_t records = 1;
    for (const auto& store : Session->Stores())
        records += store->FFileList.size() + store->FDirList.size();
    comparison->Reserve(records);
    // With the error code a failed query does not throw; the date is just left unset.
    std::error_code noTime;
    const auto written = std::filesystem::last_write_time(baseline, noTime);
    if (!noTime)
        comparison->BaselineDate =
            UnixTimeToDateTime(std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::file_clock::to_sys(written).time_since_epoch())
                                   .count());
    // The baseline's sources by their roots' paths.
    std::vector<std::pair<std::u16string, const TNTFS_FILES*>> roots;
    for (const auto& candidate : before->Stores())
        if (const TMFT_RECORD* root = FindViewRoot(*candidate))
            roots.emplace_back(candidate->GetRecordPath(root), candidate.get());
    bool compared = false;
    for (const auto& store : Session->Stores()) {
        const TMFT_RECORD* root = FindViewRoot(*store);
        if (!root) continue;
        const std::u16string path = store->GetRecordPath(root);
        const auto match = std::find_if(roots.begin(), roots.end(),
                                        [&](const auto& r) { return r.first == path; });
        if (match == roots.end()) {
            // One missing source does not end the comparison. With /a and /b scanned and a
            // baseline of /a alone, /b is listed as unmatched and the totals cover /a.
            comparison->Unmatched.push_back(path);
            continue;
        }
        const auto result =
            CompareScans(*store, *match->second, 0, failure, nullptr, comparison.get());
        if (!result) return "cannot compare with " + baseline + ": " + failure;
        comparison->NewFiles += result->newFiles;
        comparison->RemovedFiles += result->removedFiles;
        comparison->SizeBefore += result->sizeBefore;
        comparison->SizeNow += result->sizeNow;
        compared = true;
    }
    // Reached when no root was matched; the message then lists the roots that the baseline does
    // have.
    if (!compared) {
        std::string of;
        for (const auto& [root, store] : roots)
            of += (of.empty() ? "" : ", ") + Utf16ToBytes(root);
        return "cannot compare with " + baseline + ": the baseline is of another target" +
               (of.empty() ? std::string() : ": " + of);
    }
    // Refilter passes this very member as the argument, and assigning it to itself does no harm.
    Baseline = baseline;
    Comparison = std::move(comparison);
    // The move above destroyed the former comparison, so the tree must be given the new one before
    // it is used again.
    if (Tree) Tree->SetComparison(Comparison.get());
    return {};
}

void TScanResult::StopComparing() {
    // The tree lets go of the comparison before it is destroyed.
    if (Tree) Tree->SetComparison(nullptr);
    Comparison.reset();
    Baseline.clear();
}

int64_t TScanResult::RemoveRecords(const std::vector<std::pair<TNTFS_FILES*, PMFT_RECORD>>& items,
                                   TTreeLoadOptions load) {
    int64_t removed = 0;
    for (auto& store : Session->Stores()) {
        std::vector<PMFT_RECORD> own;
        // Each store gets just its own records, in one call. Items of a store outside this session
        // are ignored.
        for (const auto& [owner, rec] : items)
            if (owner == store.get()) own.push_back(rec);
        if (!own.empty()) removed += store->RemoveRecords(own);
        // Once one store was totalled by folders only, the setting holds for the whole tree.
        load.FoldersOnlyFilter = load.FoldersOnlyFilter || store->LastTotals().foldersOnly;
    }
    // The header's totals and the free space follow what went.
    Session->RefreshTotals();
    RemovedOnly = true;
    LoadViews(load);
    return removed;
}

// For each store the order matters: a source that is gone ends the work at once, records under new
// mounts leave next, and only then are the changed names collected and read again.
void TScanResult::ApplyDiskChanges(const std::vector<TDiskChanges>& changes,
                                   TTreeLoadOptions load) {
    bool removed = false, added = false;
    for (const TDiskChanges& change : changes) {
        TNTFS_FILES* store = change.store;
        // The pointer is compared with the session's stores before it is followed, since the store
        // may no longer belong to this result.
        const bool owned = std::any_of(Session->Stores().begin(), Session->Stores().end(),
                                       [&](const auto& s) { return s.get() == store; });
        if (!owned || store->FFileList.empty()) continue;
        if (SourceRemoved(change.changes)) {
            // The first record goes with everything below it, which empties the source.
            store->RemoveRecords({store->FFileList.front()});
            removed = true;
            continue;
        }
        // What a new mount covers leaves, as a rescan would not enter it.
        if (const auto covered = RecordsCoveredByMounts(*store, change.mounted); !covered.empty()) {
            store->RemoveRecords(covered);
            removed = true;
        }
        std::vector<TNTFS_FILES::TNameInFolder> names = NamesChanged(*store, change.changes);
        // After lost reports the listed changes are incomplete, so the names of all changed
        // folders are added.
        if (change.lost)
            for (TNTFS_FILES::TNameInFolder& name : NamesOfChangedFolders(*store))
                names.push_back(std::move(name));
        for (TNTFS_FILES::TNameInFolder& name : NamesUncoveredByUnmounts(*store, change.unmounted))
            names.push_back(std::move(name));
        // Finding the names laid the children out (NamesChanged).
        const TNTFS_FILES::TRefreshCounts counts =
            store->RefreshNames(names, /*childrenLaidOut=*/true);
        removed = removed || counts.removed > 0;
        // An update counts as an addition, because a new size can move a row.
        added = added || counts.added > 0 || counts.updated > 0;
        // What came new is filtered like the rest.
        if (!Filters.include.empty() || !Filters.exclude.empty())
            ApplyFilters(*store, Filters, TFilterPass::Again);
    }
    Session->RefreshTotals();
    // Three removals in one store and one update in another give false, and so does a call that
    // changed nothing.
    RemovedOnly = removed && !added;
    for (auto& store : Session->Stores())
        load.FoldersOnlyFilter = load.FoldersOnlyFilter || store->LastTotals().foldersOnly;
    LoadViews(load);
}

TViewState TScanResult::SaveView() const {
    // The result has no file list of its own, so an empty one is passed.
    return Tree ? SaveViewState(*Tree, TFileList()) : TViewState{};
}

void TScanResult::RestoreView(const TViewState& remembered) {
    TFileList noFiles;
    if (Tree) RestoreViewState(*Tree, noFiles, remembered);
}

void TScanResult::RestoreView(const std::shared_future<TViewState>& remembered) {
    // A future without a state means that there is nothing to restore, and get must not be called
    // on it.
    if (!remembered.valid()) return;
    try {
        // Waits until the state is ready. An exception from taking the state or from restoring it
        // ends in the same log line.
        RestoreView(remembered.get());
    } catch (const std::exception& error) {
        WriteLogLine("The folders open before stay closed: " +
                     FailureText(error, "open the folders open before"));
    }
}

}  // namespace plenova
