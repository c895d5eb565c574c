// Runs one piece of work on a thread of its own and reports on the GUI
// thread once it has ended (a posted call; neither thread ever waits for the
// other, except Wait() before the data the work reads goes away). The work
// must not touch widgets; what it reads must not change meanwhile, so the
// window detaches the models that show that data first. Work that knows how
// far it is calls ReportProgress from its thread; the GUI thread hears of it
// through Progress, read every 100 ms while the work runs.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

namespace plenova {

class TBackgroundJob : public QObject {
    Q_OBJECT
  public:
    explicit TBackgroundJob(QObject* parent = nullptr);
    ~TBackgroundJob() override { Wait(); }

    // Starts work; false (and nothing starts) while a job runs.
    bool Start(std::function<void()> work);
    bool Running() const { return FThread.joinable(); }
    // Joins a running job; its Finished is then not sent.
    void Wait();

    // From the work's thread: how far it is, 0-100.
    void ReportProgress(int percent) { FPercent.store(percent, std::memory_order_relaxed); }

  signals:
    // error: empty, or the text of the exception the work ended with.
    void Finished(const QString& error);
    // The percent reported last, when it changed.
    void Progress(int percent);

  private:
    void Done(unsigned generation);
    void Poll();

    std::thread FThread;
    unsigned FGeneration = 0;  // a report of an earlier job is ignored
    QString FError;            // written by the work, read after FDone
    std::atomic<int> FPercent{0};
    int FShownPercent = -1;
    QTimer FPoll;
};

}  // namespace plenova
