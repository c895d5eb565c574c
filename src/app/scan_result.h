// A finished scan as the window shows it: the stores (owned by the session),
// the folder tree over them and the totals by extension. Loading the views
// and filtering again are the same steps wherever they run (the scan's
// finishing thread, Apply Filter's worker).
#pragma once

#include <future>
#include <memory>
#include <string>

#include "app/filter_settings.h"
#include "app/scan_session.h"
#include "live/folder_monitor.h"
#include "views/extension_summary.h"
#include "views/folder_tree.h"
#include "views/tree_comparison.h"
#include "views/view_state.h"

namespace plenova {

struct TScanResult {
    std::unique_ptr<TScanSession> Session;
    std::unique_ptr<TFolderTree> Tree;
    std::u16string LoadError;  // "No MFT root found!"
    // Totals by extension over the stores (the file types, the treemap's colours).
    TExtensionSummary Summary;
    // The filters that hide records now: the scan's, then the last applied.
    TFilterSettings Filters;
    // The last change only took records away (RemoveRecords, or disk
    // changes that were all removals): what stays is where it was.
    bool RemovedOnly = false;
    // The earlier scan the result is compared with (its path, and each
    // row's size then), while it is.
    std::string Baseline;
    std::unique_ptr<TTreeComparison> Comparison;

    // The tree is cleared before the stores it points into go.
    ~TScanResult() {
        Tree.reset();
        Session.reset();
    }

    // Compares the result with an earlier scan of its target (a result file
    // or a dump, read with the result's filters): each source with the
    // baseline's source of the same root. Empty, or the reason it cannot
    // be (nothing changes then).
    std::string CompareWith(const std::string& baseline, bool showMaxModifiedDate);
    void StopComparing();

    // A fresh folder tree over the stores, and the totals by extension.
    void LoadViews(const TTreeLoadOptions& load);
    // Marks what the filters hide in every store, totals the folders again
    // and loads the views anew (the tree's own groups follow the filter).
    void Refilter(const TFilterSettings& filters, TTreeLoadOptions load);
    // Items gone from the disk leave every store they belong to (with
    // everything below them), and the views are loaded anew. Returns the
    // records removed.
    int64_t RemoveRecords(const std::vector<std::pair<TNTFS_FILES*, PMFT_RECORD>>& items,
                          TTreeLoadOptions load);

    // What the disk reported of a watched store since the last time: its
    // changes, and whether some were lost (all its changed folders are read
    // again then).
    struct TDiskChanges {
        TNTFS_FILES* store = nullptr;
        std::vector<TFolderItemInfo> changes;
        bool lost = false;
        // Folders (paths below the source, bytes) where a mount appeared or
        // went since the last time.
        std::vector<std::string> mounted, unmounted;
    };
    // The changed names are read again into their stores (the source gone:
    // everything of it leaves), and the views are loaded anew.
    void ApplyDiskChanges(const std::vector<TDiskChanges>& changes, TTreeLoadOptions load);

    // What is open and selected in the tree, to be opened again on the next
    // tree of the same target (see RestoreView).
    TViewState SaveView() const;
    // Opens and selects on the tree what remembered names, when it was taken
    // from a tree of the same target.
    void RestoreView(const TViewState& remembered);
    // The same once the state is ready. A state that could not be taken (the
    // future holds its exception) leaves the tree as loaded; the reason is
    // logged.
    void RestoreView(const std::shared_future<TViewState>& remembered);
};

}  // namespace plenova
