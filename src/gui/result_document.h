// The one owner of the result the window shows, and of what the window is
// doing with it. Every panel that shows the result (the folder tree, the
// file list, the file types, the treemap) subscribes:
// - AboutToChange: the tree and the stores under it are about to be
//   replaced or rebuilt; a view lets go of every node it holds, a worker
//   that reads them is stopped;
// - Changed: the new result (or none) is there; views load it;
// - SelectionChanged: the tree's selection flags changed (in the tree view,
//   on the treemap, through a command); totals and outlines follow;
// - ModeChanged: a scan, a filter, an export, a drawing or a dump began or
//   ended; the actions follow.
// Only the document changes the result; the panels change the tree's flags
// and then say so through NotifySelectionChanged.
#pragma once

#include <QObject>
#include <functional>
#include <future>
#include <memory>

#include "app/filter_settings.h"
#include "app/scan_result.h"
#include "gui/background_job.h"

namespace plenova {

// What the window is doing; each mode but Idle refuses the others.
enum class TWindowMode { Idle, Scanning, Finishing, Filtering, Exporting, Drawing, Dumping };

// Why the result changed.
enum class TResultChange {
    Cleared,   // a scan begins: the shown result goes (views remember what they showed)
    Scanned,   // a scan's result is there (views restore what they remembered)
    Filtered,  // the same stores filtered again, or items removed: a new tree over them
};

class TResultDocument : public QObject {
    Q_OBJECT
  public:
    explicit TResultDocument(QObject* parent = nullptr);
    // Waits for a filter that runs, then lets the result go.
    ~TResultDocument() override;

    TScanResult* Result() const { return FResult.get(); }
    // The tree shown: none without a result and while a filter rebuilds it.
    TFolderTree* Tree() const;
    // A tree with at least one source, and nothing running.
    bool Loaded() const;

    TWindowMode Mode() const { return FMode; }
    bool Idle() const { return FMode == TWindowMode::Idle; }
    bool Scanning() const {
        return FMode == TWindowMode::Scanning || FMode == TWindowMode::Finishing;
    }
    void SetMode(TWindowMode mode);

    // The result goes (AboutToChange), then the new one is shown (Changed
    // with Scanned), or none (Cleared). The result that goes is let go on a
    // worker, which first remembers what was open and selected in it
    // (Remembered): a tree of a million open rows takes too long for the GUI
    // thread to walk or to free.
    void Replace(std::unique_ptr<TScanResult> result);
    // What was open and selected in the result the last Replace let go;
    // ready once its worker has ended. The next scan's finishing thread
    // opens it again on the new tree (TScanResult::RestoreView).
    std::shared_future<TViewState> Remembered() const { return FRemembered; }
    // The stores filtered again off the GUI thread: AboutToChange, mode
    // Filtering, then Filtered once the new tree is loaded (or the error
    // is known). Refused unless idle with a result.
    bool Refilter(const TFilterSettings& filters, const TTreeLoadOptions& load);
    // Items gone from the disk (trashed, deleted) leave the result off the
    // GUI thread, the same way: AboutToChange, mode Filtering, then
    // Filtered, then ItemsRemoved. Refused unless idle with a result.
    bool RemoveItems(std::vector<std::pair<TNTFS_FILES*, PMFT_RECORD>> items);
    // A RemoveItems job runs (mode Filtering, which it shares with a filter).
    bool Removing() const { return FJob == TTreeJob::Removal; }
    // What the disk reported since the last time is read into the result
    // off the GUI thread, the same way (AboutToChange, mode Filtering,
    // Filtered, then DiskChangesApplied). Refused unless idle with a result.
    bool ApplyDiskChanges(std::vector<TScanResult::TDiskChanges> changes);
    // Such a job runs: quietly, without a busy cursor or a status text.
    bool ApplyingDiskChanges() const { return FJob == TTreeJob::DiskChanges; }
    // The result compared with an earlier scan of its target (a result file
    // or a dump) off the GUI thread, the same way (AboutToChange, mode
    // Filtering, Filtered, then Compared). Each later scan of the window is
    // compared with it too, until StopComparing. Refused unless idle with a
    // result.
    bool Compare(const std::string& baseline);
    void StopComparing();
    // The rows have sizes then (a comparison is shown).
    const TTreeComparison* Comparison() const {
        return FResult && FMode != TWindowMode::Filtering ? FResult->Comparison.get() : nullptr;
    }
    // The last change of the result only took items away (a removal, or
    // changes from the disk that were all removals).
    bool ChangeRemovedOnly() const { return FResult && FResult->RemovedOnly; }
    // How RemoveItems loads the new tree (the settings' group size).
    void SetLoadOptions(const TTreeLoadOptions& load) { FLoad = load; }
    // Whether the last filter applied to the result filters anything (a
    // filter cleared and applied removes it).
    bool Filtered() const { return !FFilters.include.empty() || !FFilters.exclude.empty(); }

    void NotifySelectionChanged() { emit SelectionChanged(); }

    // The tree view's order, for the trees loaded next (by a scan's
    // finishing thread, by the filter's worker) to come sorted.
    void SetTreeOrder(TTreeColumn column, bool descending) {
        FSortColumn = column;
        FSortDescending = descending;
    }
    void ApplyTreeOrder(TTreeLoadOptions& load) const {
        load.SortColumn = FSortColumn;
        load.SortDescending = FSortDescending;
    }

  signals:
    void AboutToChange(plenova::TResultChange why);
    void Changed(plenova::TResultChange why);
    void SelectionChanged();
    void ModeChanged(plenova::TWindowMode mode);
    // Apply Filter's worker ended; error is the text it failed with.
    void Refiltered(const QString& error);
    // RemoveItems' worker ended.
    void ItemsRemoved(const QString& error);
    // ApplyDiskChanges' worker ended.
    void DiskChangesApplied(const QString& error);
    // Compare's worker ended (error: why there is no comparison), or the
    // comparison was stopped.
    void Compared(const QString& error);

  private:
    void StartTreeJob(std::function<void(TScanResult&)> change);
    void CompareNewScan();
    enum class TTreeJob { Filter, Removal, DiskChanges, Comparison };
    void StartLoadJob(TTreeJob job,
                      std::function<void(TScanResult&, const TTreeLoadOptions&)> change);

    std::unique_ptr<TScanResult> FResult;
    std::shared_future<TViewState> FRemembered;
    TFilterSettings FFilters;  // the last applied by Refilter
    TWindowMode FMode = TWindowMode::Idle;
    TBackgroundJob FFilterJob;
    TTreeJob FJob = TTreeJob::Filter;  // what the running tree job does
    TTreeLoadOptions FLoad;            // how trees are loaded (the group size)
    TTreeColumn FSortColumn = kTreeAllocated;
    bool FSortDescending = true;
    std::string FBaseline;          // what each new scan is compared with
    bool FCompareWhenIdle = false;  // a new scan waits for its comparison
};

}  // namespace plenova
