// The scan request: from the selected target (a pick, Scan, F5, a Select
// command, a drop, the command line's targets) to a result in the document.
// A target resolves as on the command line; one that cannot be read offers
// the relaunch with access to its device. While the scan runs the document
// is empty and in the Scanning mode; its result replaces it once loaded. The
// capacity labels and the window's caption follow the result.
#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/scan_target.h"
#include "engine/progress_throttle.h"
#include "gui/result_document.h"
#include "gui/scan_controller.h"
#include "gui/window_actions.h"
#include "views/drive_labels.h"
#include "views/size_format.h"

class QWidget;

namespace plenova {

class TTargetList;
class TTopPanel;
class TFilterPanel;
class TfrmSelectMultiple;

// The settings a scan reads.
struct TScanSettings {
    bool fullScanNTFSIfPossible = false;
    bool showMaxModifiedDate = true;
    int32_t fileNodeMinGroupSize = 4;
};

class TScanRequests : public QObject {
    Q_OBJECT
  public:
    // What started a scan request.
    enum class TInitiator { None, ScanButton, Drop, ScanCommand };

    struct TParts {
        TResultDocument& document;
        TTargetList& targets;
        TTopPanel& top;
        TFilterPanel& filters;
        TfrmSelectMultiple& multiple;
        const TWindowActions& actions;
        const TSizeFormat& format;
        const TScanSettings& settings;
        const TCommandLine& commandLine;
        QWidget& window;  // parent of the dialogs
    };
    TScanRequests(const TParts& parts, QObject* parent);

    // The scan of the selected entry.
    void Execute(TInitiator initiator);
    // The command line's targets, scanned once after the window is shown;
    // false when none of them could be resolved.
    bool RunStartupTarget();
    bool StartupScanned() const { return FStartupScanned; }
    // A result file or dump dropped on the window.
    void ScanDropped(const std::string& file, TTargetKind kind);
    // A Select command: its entry, then the scan.
    void SelectCommand(TTargetKind kind);
    // Stops a running scan (Cancel, closing the window: no result loads).
    void Cancel();
    // The list of the folders the result has not read, beside the window.
    void ShowUnreadFolders();
    void Stop();
    const TScanController& Controller() const { return FScan; }
    const TDriveLabels& DriveLabels() const { return FDriveLabels; }
    void UpdateDriveLabels();
    // The scan's status (while the status line still shows it) and the
    // unread folders' link, composed again in the language now in use.
    void RetranslateStatus();

  signals:
    void CaptionChanged(const QString& caption);
    // The user agreed to start again with access to device (the window
    // closes once the new one is up).
    void RelaunchRequested(const std::string& device);
    // A scan's result has been shown.
    void ResultShown();
    // The user's folders changed in the multiple-targets dialog.
    void SettingsChanged();

  private:
    struct TRequest {
        std::vector<TScanTarget> targets;
        TLabelTarget labelTarget = TLabelTarget::Folder;
        QString scannedPath;  // what lblDriveSerial names for a folder
        QString driveText;    // lblDrive for a drive or device
        std::string currentDrive;
    };
    std::optional<std::string> ChooseSource(TInitiator initiator, const TTargetEntry& entry);
    std::optional<TRequest> ResolveRequest(TInitiator initiator, const TTargetEntry& entry);
    bool AddTarget(TRequest& request, const std::string& path, bool fullScan);
    void OfferRelaunch(const std::string& device);
    std::optional<TRequest> ResolveMultiple(TInitiator initiator);
    void Start(TRequest request);
    void ShowProgress(const TOverallProgress& progress);
    void OnFinished();
    QString StatusText(const TScanResult& result) const;
    QString UnreadText(const TScanResult& result) const;
    void ReportError(const QString& text);

    TParts FParts;
    TScanController FScan;
    TRequest FRequest;
    TProgressThrottle FThrottle;
    std::string FCurrentDrive;
    std::string FDroppedFile;
    QString FErrors;       // failures named in the status line
    QString FShownStatus;  // the status a finished scan put on the status line
    TDriveLabels FDriveLabels;
    bool FStartupScanned = false;
    bool FStopped = false;
};

}  // namespace plenova
