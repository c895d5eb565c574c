// Runs one piece of work on a thread of its own and reports on the GUI
// thread once it has ended (a posted call; neither thread ever waits for the
// other, except Wait() before the data the work reads goes away). The work
// must not touch widgets; what it reads must not change meanwhile, so the
// window detaches the models that show that data first.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <thread>

namespace plenova {

class TBackgroundJob : public QObject {
    Q_OBJECT
  public:
    explicit TBackgroundJob(QObject* parent = nullptr) : QObject(parent) {}
    ~TBackgroundJob() override { Wait(); }

    // Starts work; false (and nothing starts) while a job runs.
    bool Start(std::function<void()> work);
    bool Running() const { return FThread.joinable(); }
    // Joins a running job; its Finished is then not sent.
    void Wait();

  signals:
    // error: empty, or the text of the exception the work ended with.
    void Finished(const QString& error);

  private:
    void Done(unsigned generation);

    std::thread FThread;
    unsigned FGeneration = 0;  // a report of an earlier job is ignored
    QString FError;            // written by the work, read after FDone
};

}  // namespace plenova
