/*
 * Saves the selected volume's MFT to a file without blocking the window. Dump makes the checks and
 * asks the questions on the GUI thread, then starts FJob, whose worker runs DumpMFTFile. Progress
 * crosses back as a percentage through the job's signal, with the byte counts in atomics beside
 * it; FResult is read in OnFinished, after the worker has ended. The document is in Dumping mode
 * from just before the start until then.
 */
#include "gui/dump_command.h"

#include <QAction>
#include <filesystem>

#include "app/target_discovery.h"
#include "engine/mft/volume_source.h"
#include "gui/file_dialogs.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"
#include "gui/target_list.h"
#include "gui/top_panel.h"

namespace plenova {

TDumpCommand::TDumpCommand(TResultDocument& document, const TWindowActions& actions,
                           const TTargetList& targets, TTopPanel& top, const TSizeFormat& format,
                           QWidget& window)
    : QObject(&window),
      FDocument(document),
      FTargets(targets),
      FTop(top),
      FFormat(format),
      FWindow(window) {
    connect(actions.dumpMFT, &QAction::triggered, this, Guarded([this] { Dump(); }));
    connect(&FJob, &TBackgroundJob::Progress, this,
            Guarded([this](int percent) { ShowProgress(percent); }));
    connect(&FJob, &TBackgroundJob::Finished, this, Guarded([this] { OnFinished(); }));
}

void TDumpCommand::Dump() {
    const TTargetEntry* entry = FTargets.Selected();
    if (!FDocument.Idle() || FJob.Running()) return;
    if (!entry || entry->kind != DT_NTFSDRIVE) {
        MessageDlg(&FWindow, Tr("Please select an NTFS formatted drive."), TMsgDlgType::Warning);
        return;
    }
    const auto volume = ResolveVolumeSource(entry->path);
    // Checked before the file dialog, so the user is not asked for a name that could not be used.
    if (!volume || !CanReadVolumeData(volume->device)) {
        MessageDlg(&FWindow, Tr("Please restart Plenova as Administrator to dump the MFT file"),
                   TMsgDlgType::Warning);
        return;
    }
    // The one overwrite question is ours, in our words.
    const QString file = ChooseFileToSave(&FWindow, Tr("Dump MFT File"),
                                          Tr("MFT Files") + QStringLiteral(" (*.mft *.MFT);;") +
                                              Tr("All Files") + QStringLiteral(" (*)"));
    if (file.isEmpty()) return;
    std::string target = file.toStdString();
    // Has to come before the overwrite check, which must look at the name really written: "disk"
    // becomes "disk.mft", while "disk.bin" stays.
    if (std::filesystem::path(target).extension().empty()) target += ".mft";
    // Up to here neither the mode nor the members have changed, so a No has nothing to undo.
    if (std::filesystem::exists(target) &&
        MessageDlg(&FWindow, Tr("File already exists - overwrite?"), TMsgDlgType::Warning,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        FTop.SetStatus(Tr("MFT Dump cancelled..."));
        return;
    }
    FTop.SetStatus(Tr("Dumping MFT file, please wait..."));
    FTop.SetProgress(0);
    FDocument.SetMode(TWindowMode::Dumping);
    FTarget = target;
    // A new throttle, so that nothing left from an earlier dump decides which steps of this one
    // are shown.
    FThrottle = TProgressThrottle();
    TDumpRequest request;
    request.source = entry->path;
    request.target = target;
    // DumpMFTFile runs on the worker, where a message box must not be opened.
    request.confirmOverwrite = [] { return true; };  // asked above
    request.onProgress = [this](int32_t, int32_t percent, int64_t done, int64_t total) {
        // Both counts are stored before the percentage is reported, so ShowProgress finds them at
        // least as recent as its percentage.
        FBytes = done;
        FTotal = total;
        FJob.ReportProgress(percent);
    };
    FJob.Start([this, request] { FResult = DumpMFTFile(request); });
}

void TDumpCommand::ShowProgress(int percent) {
    // Skipped steps may include the last one; OnFinished sets the bar to 100 itself once the file
    // is written.
    if (!FThrottle.ShouldShow(percent, std::chrono::steady_clock::now())) return;
    FTop.SetProgress(percent);
    const QLocale& locale = FFormat.locale;
    const char separator =
        locale.groupSeparator().isEmpty() ? ',' : locale.groupSeparator().front().toLatin1();
    const char point =
        locale.decimalPoint().isEmpty() ? '.' : locale.decimalPoint().front().toLatin1();
    FTop.SetStatus(QString::fromStdString(DumpProgressText(
        percent, uint64_t(FBytes.load()), uint64_t(FTotal.load()), separator, point)));
}

void TDumpCommand::OnFinished() {
    // Comes before the message boxes, which wait for the user: the window must not stay in Dumping
    // mode behind them.
    FDocument.SetMode(TWindowMode::Idle);
    const TDumpResult& result = FResult;
    if (!result.status.empty()) FTop.SetStatus(TrText(QString::fromStdString(result.status)));
    if (result.written) FTop.SetProgress(100);
    if (!result.warning.empty())
        MessageDlg(&FWindow, TrText(QString::fromStdString(result.warning)), TMsgDlgType::Warning);
    if (!result.error.empty())
        MessageDlg(&FWindow, QString::fromStdString(result.error), TMsgDlgType::Error);
    // Only whether the text is empty counts here; the sentence shown is put together from FTarget.
    if (!result.information.empty())
        MessageDlg(&FWindow, Tr("MFT data dumped to file") + u' ' + QString::fromStdString(FTarget),
                   TMsgDlgType::Information);
    emit Written();
}

}  // namespace plenova
