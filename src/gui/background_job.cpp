#include "gui/background_job.h"

#include "engine/failure_text.h"

namespace plenova {

bool TBackgroundJob::Start(std::function<void()> work) {
    if (Running()) return false;
    FError.clear();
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
    return true;
}

void TBackgroundJob::Wait() {
    if (FThread.joinable()) FThread.join();
}

void TBackgroundJob::Done(unsigned generation) {
    // Waited for already, or a later job runs now.
    if (generation != FGeneration || !FThread.joinable()) return;
    FThread.join();
    emit Finished(FError);
}

}  // namespace plenova
