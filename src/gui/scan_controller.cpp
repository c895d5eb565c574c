/*
 * Moves one scan through Idle, Scanning and Finishing, with each change of state made on the GUI
 * thread. Start leads to Poll, StartFinishing and FinishingDone in turn, and the state tests in
 * Poll and FinishingDone drop wake-ups that arrive late. Start expects Running() to be false,
 * since it replaces the result a finishing thread may still be using.
 */
#include "gui/scan_controller.h"

#include "engine/diagnostic_log.h"

namespace plenova {

TScanController::TScanController(QObject* parent) : QObject(parent) {
    FPoll.setInterval(100);
    connect(&FPoll, &QTimer::timeout, this, &TScanController::Poll);
}

TScanController::~TScanController() {
    // Cancelling first shortens the wait. The finisher is joined before the reset because it works
    // on a raw pointer to the result.
    Cancel();
    JoinFinisher();
    FResult.reset();  // the session's destructor waits for its workers
}

void TScanController::Start(const std::vector<TScanTarget>& targets, const TScanOptions& options,
                            const TTreeLoadOptions& load,
                            std::shared_future<TViewState> remembered) {
    FResult = std::make_unique<TScanResult>();
    FResult->Session = std::make_unique<TScanSession>();
    FResult->Filters = options.Filters();
    FLoad = load;
    FRemembered = std::move(remembered);
    FState = TState::Scanning;
    // A worker that ends wakes the GUI thread through its event queue; the
    // posted call never waits.
    FResult->Session->SetOnWorkerEnded(
        [this] { QMetaObject::invokeMethod(this, &TScanController::Poll, Qt::QueuedConnection); });
    // The callback is set before the workers start, so even one that ends at once is noticed.
    FResult->Session->Start(targets, options);
    FPoll.start();
    Poll();
}

void TScanController::Cancel() {
    if (FState == TState::Scanning && FResult) FResult->Session->Cancel();
}

void TScanController::Poll() {
    if (FState != TState::Scanning) return;
    emit Progress(FResult->Session->Progress());
    if (FResult->Session->Finished()) StartFinishing();
}

void TScanController::StartFinishing() {
    FPoll.stop();
    FState = TState::Finishing;
    emit Finishing();
    FFinisherDone = false;
    TScanResult* result = FResult.get();
    // FLoad and FRemembered belong to this thread until FinishingDone has joined it.
    FFinisher = std::thread([this, result] {
        result->Session->Finish();
        result->LoadViews(FLoad);
        result->RestoreView(FRemembered);
        FRemembered = {};
        FFinisherDone = true;
        QMetaObject::invokeMethod(this, &TScanController::FinishingDone, Qt::QueuedConnection);
    });
}

void TScanController::FinishingDone() {
    if (FState != TState::Finishing || !FFinisherDone) return;
    // The join must come before another StartFinishing, because assigning to a joinable
    // std::thread terminates the program.
    JoinFinisher();
    FState = TState::Idle;
    emit Finished();
}

void TScanController::JoinFinisher() {
    if (FFinisher.joinable()) FFinisher.join();
}

}  // namespace plenova
