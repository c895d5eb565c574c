// "Dump MFT File": the selected NTFS volume's master file table saved to a
// file on a worker thread, its progress shown by a timer.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

#include <filesystem>

#include "app/target_discovery.h"
#include "engine/mft/volume_source.h"
#include "gui/file_dialogs.h"
#include "gui/gui_text.h"
#include "gui/main_window.h"
#include "gui/message_dialog.h"

namespace plenova {

// Runs one dump at a time, split between the GUI thread and a worker. The execute method checks
// the selection and read access, settles the target and hands a TDumpRequest to FDumpThread.
// Progress goes into FDumpPercent, FDumpBytes and FDumpTotal, the outcome into FDumpResult, and
// FDumpDone is set last. PollDump shows those numbers until it sees FDumpDone, then DumpFinished
// joins the thread and reports. The thread stays joinable from start to join, and that bars a
// second dump.
void TfrmPlenovaMain::actDumpMFTExecute() {
    const TTargetEntry* entry = SelectedEntry();
    if (FScanInProgress || FDumpThread.joinable()) return;
    if (!entry || entry->kind != DT_NTFSDRIVE) {
        MessageDlg(this, Tr("Please select an NTFS formatted drive."), TMsgDlgType::Warning);
        return;
    }
    const auto volume = ResolveVolumeSource(entry->path);
    if (!volume || !CanReadVolumeData(volume->device)) {
        MessageDlg(this, Tr("Please restart Plenova as Administrator to dump the MFT file"),
                   TMsgDlgType::Warning);
        return;
    }
    // The one overwrite question is ours, in our words.
    const QString file = ChooseFileToSave(this, Tr("Dump MFT File"),
                                          Tr("MFT Files") + QStringLiteral(" (*.mft *.MFT);;") +
                                              Tr("All Files") + QStringLiteral(" (*)"));
    if (file.isEmpty()) return;
    std::string target = file.toStdString();
    // "backup" becomes "backup.mft", while "backup.bin" stays as typed. This comes before the
    // exists test, so the question is about the file that will really be written.
    if (std::filesystem::path(target).extension().empty()) target += ".mft";
    if (std::filesystem::exists(target) &&
        MessageDlg(this, Tr("File already exists - overwrite?"), TMsgDlgType::Warning,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        lblStatus->setText(Tr("MFT Dump cancelled..."));
        return;
    }
    lblStatus->setText(Tr("Dumping MFT file, please wait..."));
    panTop->setEnabled(false);
    Action("actDumpMFT")->setEnabled(false);
    pbProgress->setValue(0);
    FDumpTarget = target;
    // Cleared before the thread starts: a true left from the last dump would send the first poll
    // into DumpFinished, whose join would block the window until the new dump ends.
    FDumpDone = false;
    FDumpThrottle = TProgressThrottle();
    TDumpRequest request;
    request.source = entry->path;
    request.target = target;
    request.confirmOverwrite = [] { return true; };  // asked above
    // Stores numbers and touches no widget, because widgets belong to the GUI thread.
    request.onProgress = [this](int32_t, int32_t percent, int64_t done, int64_t total) {
        FDumpPercent = percent;
        FDumpBytes = done;
        FDumpTotal = total;
    };
    // The request is captured by value, as the local one is gone when this method returns.
    FDumpThread = std::thread([this, request] {
        FDumpResult = DumpMFTFile(request);
        FDumpDone = true;
    });
    FDumpPoll.start();
}

void TfrmPlenovaMain::PollDump() {
    if (FDumpDone) {
        DumpFinished();
        return;
    }
    const int percent = FDumpPercent;
    if (!FDumpThrottle.ShouldShow(percent, std::chrono::steady_clock::now())) return;
    pbProgress->setValue(std::clamp(percent, 0, 100));
    // front() needs a non-empty string, hence the fallbacks to a comma here and a dot below.
    const char separator = FFormat.locale.groupSeparator().isEmpty()
                               ? ','
                               : FFormat.locale.groupSeparator().front().toLatin1();
    const char point = FFormat.locale.decimalPoint().isEmpty()
                           ? '.'
                           : FFormat.locale.decimalPoint().front().toLatin1();
    lblStatus->setText(QString::fromStdString(DumpProgressText(
        percent, uint64_t(FDumpBytes.load()), uint64_t(FDumpTotal.load()), separator, point)));
}

void TfrmPlenovaMain::DumpFinished() {
    // Stopped before the message boxes below: their event loop would let the timer call PollDump
    // again while FDumpDone is still true.
    FDumpPoll.stop();
    // After the join the worker can no longer write FDumpResult, and a new dump may start.
    if (FDumpThread.joinable()) FDumpThread.join();
    panTop->setEnabled(true);
    Action("actDumpMFT")->setEnabled(true);
    const TDumpResult& result = FDumpResult;
    if (!result.status.empty()) lblStatus->setText(TrText(QString::fromStdString(result.status)));
    if (result.written) pbProgress->setValue(100);
    if (!result.warning.empty())
        MessageDlg(this, TrText(QString::fromStdString(result.warning)), TMsgDlgType::Warning);
    if (!result.error.empty())
        MessageDlg(this, QString::fromStdString(result.error), TMsgDlgType::Error);
    if (!result.information.empty())
        MessageDlg(this, Tr("MFT data dumped to file") + u' ' + QString::fromStdString(FDumpTarget),
                   TMsgDlgType::Information);
    if (FCloseWhenWritten) close();
}

}  // namespace plenova
