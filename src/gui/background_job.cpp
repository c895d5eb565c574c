/*
 * Runs one function on a std::thread while a timer on the GUI side polls its percent. The thread
 * ends by posting Done, which stops the timer, joins and emits Finished; Running() stays true
 * until that join.
 */
#include "gui/background_job.h"

#include "engine/failure_text.h"

namespace plenova {

TBackgroundJob::TBackgroundJob(QObject* parent) : QObject(parent) {
    FPoll.setInterval(100);
    connect(&FPoll, &QTimer::timeout, this, &TBackgroundJob::Poll);
}

bool TBackgroundJob::Start(std::function<void()> work) {
    if (Running()) return false;
    FError.clear();
    FPercent = 0;
    // Differs from the 0 above, so the first poll emits Progress even at 0.
    FShownPercent = -1;
    // After Start, Wait, Start the counter is 2, and a Done(1) still queued must not join the
    // second job.
    const unsigned generation = ++FGeneration;
    FThread = std::thread([this, generation, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& e) {
            FError = QString::fromStdString(FailureText(e, "finish this step"));
        }
        QMetaObject::invokeMethod(
            this, [this, generation] { Done(generation); }, Qt::QueuedConnection);
    });
    FPoll.start();
    return true;
}

void TBackgroundJob::Wait() {
    FPoll.stop();
    if (FThread.joinable()) FThread.join();
}

void TBackgroundJob::Poll() {
    const int percent = FPercent.load(std::memory_order_relaxed);
    if (percent == FShownPercent) return;
    FShownPercent = percent;
    emit Progress(percent);
}

void TBackgroundJob::Done(unsigned generation) {
    // Waited for already, or a later job runs now.
    if (generation != FGeneration || !FThread.joinable()) return;
    FPoll.stop();
    FThread.join();
    emit Finished(FError);
}

}  // namespace plenova
