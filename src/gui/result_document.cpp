#include "gui/result_document.h"

#include "engine/diagnostic_log.h"

#include <utility>

namespace plenova {

TResultDocument::TResultDocument(QObject* parent) : QObject(parent) {
    connect(&FFilterJob, &TBackgroundJob::Finished, this, [this](const QString& error) {
        if (!error.isEmpty()) WriteLogLine("Exception Message: " + error.toStdString());
        SetMode(TWindowMode::Idle);
        const TTreeJob job = std::exchange(FJob, TTreeJob::Filter);
        if (job == TTreeJob::Filter) emit Refiltered(error);
        emit Changed(TResultChange::Filtered);
        if (job == TTreeJob::Removal) emit ItemsRemoved(error);
        if (job == TTreeJob::DiskChanges) emit DiskChangesApplied(error);
    });
}

TResultDocument::~TResultDocument() {
    FFilterJob.Wait();
}

TFolderTree* TResultDocument::Tree() const {
    return FResult && FMode != TWindowMode::Filtering ? FResult->Tree.get() : nullptr;
}

bool TResultDocument::Loaded() const {
    return Idle() && Tree() && !Tree()->TopLevelNodes().empty();
}

void TResultDocument::SetMode(TWindowMode mode) {
    if (mode == FMode) return;
    FMode = mode;
    emit ModeChanged(mode);
}

void TResultDocument::Replace(std::unique_ptr<TScanResult> result) {
    const TResultChange why = result ? TResultChange::Scanned : TResultChange::Cleared;
    emit AboutToChange(why);
    if (FResult)
        FRemembered = std::async(std::launch::async, [old = std::move(FResult)]() mutable {
                          TViewState shown = old->SaveView();
                          old.reset();
                          return shown;
                      }).share();
    FResult = std::move(result);
    emit Changed(why);
}

bool TResultDocument::Refilter(const TFilterSettings& filters, const TTreeLoadOptions& load) {
    if (!FResult || !Idle()) return false;
    FFilters = filters;
    TTreeLoadOptions sorted = load;
    ApplyTreeOrder(sorted);
    StartTreeJob([filters, sorted](TScanResult& result) { result.Refilter(filters, sorted); });
    return true;
}

bool TResultDocument::RemoveItems(std::vector<std::pair<TNTFS_FILES*, PMFT_RECORD>> items) {
    if (!FResult || !Idle() || items.empty()) return false;
    StartLoadJob(TTreeJob::Removal,
                 [items = std::move(items)](TScanResult& result, const TTreeLoadOptions& load) {
                     result.RemoveRecords(items, load);
                 });
    return true;
}

bool TResultDocument::ApplyDiskChanges(std::vector<TScanResult::TDiskChanges> changes) {
    if (!FResult || !Idle() || changes.empty()) return false;
    StartLoadJob(TTreeJob::DiskChanges,
                 [changes = std::move(changes)](TScanResult& result, const TTreeLoadOptions& load) {
                     result.ApplyDiskChanges(changes, load);
                 });
    return true;
}

// A change of the stores that loads the views anew, in the tree's order.
void TResultDocument::StartLoadJob(
    TTreeJob job, std::function<void(TScanResult&, const TTreeLoadOptions&)> change) {
    FJob = job;
    TTreeLoadOptions load = FLoad;
    // Built as the views ask, like a scan's tree: a million records need no
    // nodes until they are shown.
    load.Lazy = true;
    ApplyTreeOrder(load);
    StartTreeJob([load, change = std::move(change)](TScanResult& result) { change(result, load); });
}

// The models let go, the change runs on the worker and what was open and
// selected opens again on the new tree, all off the GUI thread.
void TResultDocument::StartTreeJob(std::function<void(TScanResult&)> change) {
    emit AboutToChange(TResultChange::Filtered);
    SetMode(TWindowMode::Filtering);
    TScanResult* result = FResult.get();
    FFilterJob.Start([result, change = std::move(change)] {
        const TViewState shown = result->SaveView();
        change(*result);
        result->RestoreView(shown);
    });
}

}  // namespace plenova
