#include "gui/result_document.h"

#include <QTimer>

#include "engine/diagnostic_log.h"

#include <stdexcept>
#include <utility>

namespace plenova {

TResultDocument::TResultDocument(QObject* parent) : QObject(parent) {
    connect(&FFilterJob, &TBackgroundJob::Finished, this, [this](const QString& error) {
        if (!error.isEmpty()) WriteLogLine("Exception Message: " + error.toStdString());
        SetMode(TWindowMode::Idle);
        const TTreeJob job = std::exchange(FJob, TTreeJob::Filter);
        if (job == TTreeJob::Filter) emit Refiltered(error);
        // What each new scan is compared with: the result's baseline (a
        // filter reads it again, and it may no longer compare).
        if (FResult) FBaseline = FResult->Baseline;
        emit Changed(TResultChange::Filtered);
        if (job == TTreeJob::Removal) emit ItemsRemoved(error);
        if (job == TTreeJob::DiskChanges) emit DiskChangesApplied(error);
        if (job == TTreeJob::Comparison) emit Compared(error);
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
    if (mode == TWindowMode::Idle && std::exchange(FCompareWhenIdle, false)) CompareNewScan();
}

// A scan shown while a comparison was is compared in its turn, once the
// views have it and nothing else runs.
void TResultDocument::CompareNewScan() {
    if (!FResult || FBaseline.empty() || FResult->Comparison) return;
    if (Idle())
        Compare(FBaseline);
    else
        FCompareWhenIdle = true;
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
    FCompareWhenIdle = false;
    emit Changed(why);
    if (FResult && !FBaseline.empty()) QTimer::singleShot(0, this, [this] { CompareNewScan(); });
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

bool TResultDocument::Compare(const std::string& baseline) {
    if (!FResult || !Idle()) return false;
    FJob = TTreeJob::Comparison;
    StartTreeJob([baseline](TScanResult& result) {
        const bool maxDates =
            result.Session->Stores().empty() || result.Session->Stores()[0]->FShowMaxModifiedDate;
        if (const std::string failure = result.CompareWith(baseline, maxDates); !failure.empty())
            throw std::runtime_error(failure);
    });
    return true;
}

void TResultDocument::StopComparing() {
    FBaseline.clear();
    FCompareWhenIdle = false;
    if (!FResult || !FResult->Comparison || !Idle()) return;
    emit AboutToChange(TResultChange::Filtered);
    FResult->StopComparing();
    emit Changed(TResultChange::Filtered);
    emit Compared({});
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
