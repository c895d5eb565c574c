// "Dump MFT File": the selected NTFS volume's master file table saved to a
// file on a worker while the window holds its top panel still, the bytes
// written so far shown in the status line.
#pragma once

#include <QObject>
#include <atomic>
#include <string>

#include "engine/mft/mft_dump.h"
#include "engine/progress_throttle.h"
#include "gui/background_job.h"
#include "gui/result_document.h"
#include "gui/window_actions.h"
#include "views/size_format.h"

class QWidget;

namespace plenova {

class TTargetList;
class TTopPanel;

class TDumpCommand : public QObject {
    Q_OBJECT
  public:
    TDumpCommand(TResultDocument& document, const TWindowActions& actions,
                 const TTargetList& targets, TTopPanel& top, const TSizeFormat& format,
                 QWidget& window);
    // A dump that runs is written to its end: the worker writes the members.
    ~TDumpCommand() override { FJob.Wait(); }

    bool Writing() const { return FJob.Running(); }

  signals:
    void Written();

  private:
    void Dump();
    void ShowProgress(int percent);
    void OnFinished();

    TResultDocument& FDocument;
    const TTargetList& FTargets;
    TTopPanel& FTop;
    const TSizeFormat& FFormat;
    QWidget& FWindow;
    TBackgroundJob FJob;
    std::atomic<int64_t> FBytes{0}, FTotal{0};
    TProgressThrottle FThrottle;
    TDumpResult FResult;  // written by the worker, read once it has ended
    std::string FTarget;
};

}  // namespace plenova
