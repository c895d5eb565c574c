// The window's exports of the shown result: "Export to CSV file..." (the
// folder tree, or the File View's rows when that page is shown, written on a
// worker while the window holds still; a ".json" name writes the whole scan
// for ncdu and gdu) and "Copy file and size info to clipboard".
#pragma once

#include <QObject>

#include "app/command_line.h"
#include "app/configuration.h"
#include "gui/background_job.h"
#include "gui/result_document.h"
#include "gui/window_actions.h"
#include "views/size_format.h"

class QWidget;

namespace plenova {

class TFileViewPanel;

class TExportCommands : public QObject {
    Q_OBJECT
  public:
    TExportCommands(TResultDocument& document, const TWindowActions& actions,
                    TConfiguration& config, const TCommandLine& commandLine,
                    const TSizeFormat& format, const TFileViewPanel& fileView, QWidget& window);

    // An export is being written.
    bool Writing() const { return FJob.Running(); }
    // Closing: the end of the writing is not announced (the window goes).
    void SetQuiet(bool quiet) { FQuiet = quiet; }

  signals:
    void Written();

  private:
    QString ProposedName() const;
    void Export();
    void OnFinished(const QString& error);
    void CopyOutline();

    TResultDocument& FDocument;
    const TWindowActions& FActions;
    TConfiguration& FConfig;
    const TCommandLine& FCommandLine;
    const TSizeFormat& FFormat;
    const TFileViewPanel& FFileView;
    QWidget& FWindow;
    TBackgroundJob FJob;
    bool FQuiet = false;
};

}  // namespace plenova
