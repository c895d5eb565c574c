// Runs one scan for the window without blocking either side: the session's
// workers scan; a timer on the GUI thread reads their progress; when they
// have ended, a finishing thread completes the results (failed sources,
// full-volume folders, name order, capacities) and loads a fresh folder
// tree over them; the GUI thread then takes the finished result at once.
// Nothing waits on the GUI thread and no call crosses threads except posted
// wake-ups (a scan thread never waits for the GUI thread).
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/scan_result.h"

namespace plenova {

class TScanController : public QObject {
    Q_OBJECT
  public:
    explicit TScanController(QObject* parent = nullptr);
    // Cancels a running scan and waits for its threads.
    ~TScanController() override;

    // Starts scanning targets; load decides how the tree is loaded.
    // remembered: what was open and selected in the result shown before,
    // opened again on the new tree of the same target.
    void Start(const std::vector<TScanTarget>& targets, const TScanOptions& options,
               const TTreeLoadOptions& load, std::shared_future<TViewState> remembered = {});
    bool Running() const { return FState != TState::Idle; }
    bool Scanning() const { return FState == TState::Scanning; }
    void Cancel();
    // The result, once Finished has been signalled.
    std::unique_ptr<TScanResult> TakeResult() { return std::move(FResult); }
    // How often progress is read while scanning.
    void SetPollInterval(int milliseconds) { FPoll.setInterval(milliseconds); }

  signals:
    void Progress(const plenova::TOverallProgress& progress);
    // The workers have ended; the results are being finished and loaded.
    void Finishing();
    void Finished();

  private:
    enum class TState { Idle, Scanning, Finishing };
    void Poll();
    void StartFinishing();
    void FinishingDone();
    void JoinFinisher();

    TState FState = TState::Idle;
    QTimer FPoll;
    std::unique_ptr<TScanResult> FResult;
    TTreeLoadOptions FLoad;
    std::shared_future<TViewState> FRemembered;
    std::thread FFinisher;
    std::atomic<bool> FFinisherDone{false};
};

}  // namespace plenova
