/*
 * Turns a picked list entry, a dropped file or command line targets into a TRequest, scans it and
 * brings the result to the document, the labels and the status line. Execute resolves the request
 * before Start clears the old result, so a cancelled dialog or an unreadable target leaves that
 * result in place. FScan then reports through ShowProgress and OnFinished. FRequest keeps what the
 * labels need, FCurrentDrive the path later dialogs start from, and FErrors the failures appended
 * to the status. RunStartupTarget builds its own request and joins the others at Start.
 */
#include "gui/scan_requests.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "app/elevation.h"
#include "app/target_discovery.h"
#include "engine/diagnostic_log.h"
#include "gui/file_dialogs.h"
#include "gui/filter_panel.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"
#include "gui/select_multiple_dialog.h"
#include "gui/target_list.h"
#include "gui/top_panel.h"
#include "gui/unread_folders_dialog.h"
#include "views/size_format.h"
#include "views/view_source.h"

namespace plenova {

namespace {

bool Exists(const std::string& path) {
    std::error_code ignored;
    // The error_code overload keeps an unreadable path from throwing; such a path counts as
    // missing.
    return std::filesystem::exists(path, ignored);
}

TLabelTarget LabelTargetOf(TTargetKind kind) {
    // Labels are coarser than target kinds: three kinds share Drive, and a kind without a case
    // here, such as DT_USERFOLDER, is labelled as a folder.
    switch (kind) {
        case DT_DRIVE:
        case DT_NTFSDRIVE:
        case DT_MTPDEVICE:
            return TLabelTarget::Drive;
        case DT_MFTFILE:
            return TLabelTarget::MftFile;
        case DT_CSVFILE:
            return TLabelTarget::CsvFile;
        case DT_MULTIPLE:
            return TLabelTarget::Multiple;
        default:
            return TLabelTarget::Folder;
    }
}

}  // namespace

TScanRequests::TScanRequests(const TParts& parts, QObject* parent)
    : QObject(parent), FParts(parts) {
    connect(&FScan, &TScanController::Progress, this,
            Guarded([this](const TOverallProgress& p) { ShowProgress(p); }));
    connect(&FScan, &TScanController::Finishing, this,
            [this] { FParts.document.SetMode(TWindowMode::Finishing); });
    connect(&FScan, &TScanController::Finished, this, Guarded([this] { OnFinished(); }));
    connect(&FParts.top, &TTopPanel::UnreadClicked, this, Guarded([this] { ShowUnreadFolders(); }));
    connect(&FParts.targets, &TTargetList::Picked, this, Guarded([this](const TTargetEntry& entry) {
        // The command entries ask at once; the others when auto scan is on.
        const bool command = entry.text.rfind('<', 0) == 0;
        // Searching backwards from position 0 tests the first character only, so <x> counts as a
        // command and a<b does not.
        if (command || FParts.actions.autoScan->isChecked()) Execute(TInitiator::ScanButton);
    }));
}

void TScanRequests::Execute(TInitiator initiator) {
    const TTargetEntry* entry = FParts.targets.Selected();
    // Logged before the checks, so a refused request leaves a trace too.
    WriteLogLine("actScan \"" + (entry ? entry->text : std::string()) + "\"");
    // A running scan owns the stores: nothing may start another meanwhile,
    // nor while a filter or an export reads them.
    if (!entry || FStopped || !FParts.document.Idle()) return;
    // A copy, because dialogs run before the entry is last used and ResolveMultiple refreshes the
    // list itself; the pointer from Selected might not outlast that.
    const TTargetEntry chosen = *entry;
    std::optional<TRequest> request =
        chosen.kind == DT_MULTIPLE ? ResolveMultiple(initiator) : ResolveRequest(initiator, chosen);
    if (request) Start(std::move(*request));
}

void TScanRequests::SelectCommand(TTargetKind kind) {
    // Returns before touching the selection, so the list keeps its entry while a scan runs.
    if (FParts.document.Scanning()) return;
    FParts.targets.Select(FParts.targets.EntryOfKind(kind));
    Execute(TInitiator::ScanButton);
}

void TScanRequests::ScanDropped(const std::string& file, TTargetKind kind) {
    // ChooseSource reads the file from here when the Drop request runs. The timer lets the drop
    // event finish first, so neither a scan nor a dialog starts inside its handler.
    FDroppedFile = file;
    FParts.targets.Select(FParts.targets.EntryOfKind(kind));
    QTimer::singleShot(10, this, Guarded([this] { Execute(TInitiator::Drop); }));
}

// Gives the path to scan, or nothing when the user backs out of a dialog or the chosen file does
// not exist. Only folder, MFT and CSV entries can ask; the other kinds carry their path in the
// entry.
std::optional<std::string> TScanRequests::ChooseSource(TInitiator initiator,
                                                       const TTargetEntry& entry) {
    QWidget* window = &FParts.window;
    switch (entry.kind) {
        case DT_FOLDER: {
            // F5 scans the last target again; with nothing scanned yet it
            // asks, as the Scan button does.
            if (initiator == TInitiator::ScanCommand && !FCurrentDrive.empty())
                return FCurrentDrive;
            const QString folder = ChooseFolder(window, QString::fromStdString(FCurrentDrive));
            if (folder.isEmpty()) return std::nullopt;
            return folder.toStdString();
        }
        case DT_MFTFILE:
        case DT_CSVFILE: {
            // A dropped file passes neither the dialog nor the existence test below; if it does
            // not resolve, AddTarget reports it.
            if (initiator == TInitiator::Drop) return FDroppedFile;
            const bool mft = entry.kind == DT_MFTFILE;
            const QString filter = mft ? Tr("MFT Dump") + QStringLiteral(" (") +
                                             QStringLiteral("*.mft *.MFT") + QStringLiteral(");;") +
                                             Tr("All Files") + QStringLiteral(" (*)")
                                       : ResultFileFilter();
            // The dialog opens beside the last target: after /data/a.csv, and equally after the
            // folder /data/disk, it starts in /data. When that path is gone or nothing was scanned
            // yet, no start folder is given.
            const QString file = ChooseFileToOpen(
                window, mft ? Tr("Select MFT") : Tr("Select CSV file"),
                Exists(FCurrentDrive)
                    ? QString::fromStdString(std::filesystem::path(FCurrentDrive).parent_path())
                    : QString(),
                filter);
            if (file.isEmpty()) return std::nullopt;
            if (!Exists(file.toStdString())) {
                MessageDlg(window, Tr("File not found"), TMsgDlgType::Error);
                return std::nullopt;
            }
            return file.toStdString();
        }
        default:
            return entry.path;
    }
}

std::optional<TScanRequests::TRequest> TScanRequests::ResolveRequest(TInitiator initiator,
                                                                     const TTargetEntry& entry) {
    WriteLogLine(entry.kind == DT_MFTFILE   ? "DT_MFTFILE"
                 : entry.kind == DT_CSVFILE ? "DT_CSVFILE"
                                            : "DT_FOLDER");
    const std::optional<std::string> path = ChooseSource(initiator, entry);
    // No path and an empty path both end the request without a further message.
    if (!path || path->empty()) return std::nullopt;
    TRequest request;
    request.labelTarget = LabelTargetOf(entry.kind);
    request.driveText = QString::fromStdString(entry.text);
    // A chosen folder that is a listed mount point scans as that entry.
    if (entry.kind == DT_FOLDER || entry.kind == DT_USERFOLDER)
        if (const int at = FParts.targets.EntryOfPath(AbsoluteTargetPath(*path)); at >= 0) {
            // Only the labels change here: choosing /mnt/usb while that mount point is listed
            // shows the entry's text, but AddTarget still gets the chosen path.
            request.labelTarget = TLabelTarget::Drive;
            request.driveText = QString::fromStdString(FParts.targets.Entries()[size_t(at)].text);
        }
    // The keyboard is asked directly, because a dialog may have received the events that told of
    // Ctrl. Holding it asks for the full scan in this one request even when the setting is off.
    const bool ctrl = (QApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    if (!AddTarget(request, *path, ctrl || FParts.settings.fullScanNTFSIfPossible))
        return std::nullopt;
    // Taken from the resolved target and not from the input, so labels and later dialogs name the
    // path that is really scanned.
    request.scannedPath = QString::fromStdString(request.targets.front().path);
    request.currentDrive = request.targets.front().path;
    return request;
}

// The target resolves as the command line's do; a device that cannot be
// read offers the relaunch with access to it. The old result stays on
// screen when it fails: the target is named, nothing is cleared.
bool TScanRequests::AddTarget(TRequest& request, const std::string& path, bool fullScan) {
    // One path goes in, so the first target is the one wanted. On failure the request is left
    // unchanged and both callers give it up.
    TResolvedTargets resolved = ResolveTargets({{path}, fullScan, false});
    if (resolved.Ok()) {
        if (!resolved.targets.front().fullScanVolume.empty())
            WriteLogLine("FullNTFSScanForFolder TRUE");
        request.targets.push_back(std::move(resolved.targets.front()));
        return true;
    }
    ReportError(Tr("Error") + QStringLiteral(": ") + QString::fromStdString(resolved.reason));
    // The reason stands in the status line before the question appears, and remains there if the
    // user declines.
    if (resolved.unreadableDevice && CanRelaunchElevated()) OfferRelaunch(resolved.failed);
    return false;
}

void TScanRequests::OfferRelaunch(const std::string& device) {
    if (MessageDlg(&FParts.window,
                   Tr("Reading this volume needs access to its device.") + u'\n' +
                       Tr("Restart Plenova as Administrator?"),
                   TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    emit RelaunchRequested(device);
}

std::optional<TScanRequests::TRequest> TScanRequests::ResolveMultiple(TInitiator initiator) {
    WriteLogLine("DT_MULTIPLE");
    TfrmSelectMultiple& dialog = FParts.multiple;
    // Only ScanButton opens the dialog, and the Picked handler and SelectCommand pass it too. Any
    // other initiator scans again what is still checked.
    if (initiator == TInitiator::ScanButton) {
        dialog.LoadList(FParts.targets.Entries());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        emit SettingsChanged();  // the dialog keeps the user's folders
        FParts.targets.RefreshKeepSelection();
    }
    const std::vector<TTargetEntry> checked = dialog.CheckedEntries();
    if (checked.empty()) return std::nullopt;
    TRequest request;
    request.labelTarget = TLabelTarget::Multiple;
    for (const TTargetEntry& entry : checked) {
        WriteLogLine("MULTI DT_USERFOLDER");
        // All or nothing: the first entry that fails ends the request, so with /a and an
        // unreadable /b neither is scanned.
        if (!AddTarget(request, entry.path, FParts.settings.fullScanNTFSIfPossible))
            return std::nullopt;
    }
    // The last target becomes FCurrentDrive: after /a and /b the folder dialog starts at /b, and
    // F5 on the folder entry scans /b.
    request.currentDrive = request.targets.back().path;
    return request;
}

void TScanRequests::ReportError(const QString& text) {
    WriteLogLine(text.toStdString());
    FParts.top.SetStatus(text);
}

void TScanRequests::Start(TRequest request) {
    TResultDocument& document = FParts.document;
    // The mode changes first, so Execute refuses other requests from here on. The document must be
    // emptied before UpdateDriveLabels, which would otherwise describe the old result with the new
    // request.
    document.SetMode(TWindowMode::Scanning);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    document.Replace(nullptr);
    QApplication::restoreOverrideCursor();
    FRequest = std::move(request);
    UpdateDriveLabels();
    FCurrentDrive = FRequest.currentDrive;
    FErrors.clear();
    // "Filter Scan Results" on: the panel's filters; off: the command line's
    // (normally none).
    const TFilterSettings filters =
        FParts.actions.filterScanResults->isChecked()
            ? FParts.filters.Filters()
            : CommandLineFilters(FParts.commandLine, FParts.filters.MatchPath());
    TScanOptions options;
    options.FilterInclude = filters.include;
    options.FilterExclude = filters.exclude;
    options.MatchEntirePath = filters.matchPath;
    options.FullScanNTFSIfPossible = FParts.settings.fullScanNTFSIfPossible;
    options.ShowMaxModifiedDate = FParts.settings.showMaxModifiedDate;
    TTreeLoadOptions load;
    load.FileNodeMinGroupSize = FParts.settings.fileNodeMinGroupSize;
    load.FoldersOnlyFilter = filters.FoldersOnly();
    load.Lazy = true;
    document.ApplyTreeOrder(load);
    // Throttle and status are reset before FScan.Start because that call polls once itself, so
    // ShowProgress can run before it returns.
    FThrottle = TProgressThrottle();
    FParts.top.SetStatus(Tr("Scanning..."));
    FParts.top.ShowUnread({});
    FScan.Start(FRequest.targets, options, load, document.Remembered());
    FParts.top.EnableCancel(true);
}

void TScanRequests::Cancel() {
    // A cancelled scan still passes through Finishing and OnFinished, so what was read so far is
    // shown.
    FScan.Cancel();
}

void TScanRequests::Stop() {
    // Unlike Cancel this is final: Execute starts nothing more, and OnFinished drops the result.
    FStopped = true;
    FScan.Cancel();
}

void TScanRequests::ShowProgress(const TOverallProgress& progress) {
    if (!FThrottle.ShouldShow(progress.percent, std::chrono::steady_clock::now())) return;
    const QLocale& locale = FParts.format.locale;
    FParts.top.SetProgress(progress.percent);
    // One arg call with five texts replaces them in a single pass; chained calls could also
    // replace a %2 that stands inside an inserted text.
    FParts.top.SetStatus(QStringLiteral("%1 (%2: %3  %4: %5)")
                             .arg(Tr("Scanning..."), Tr("Folders"),
                                  CountText(double(progress.folders), locale), Tr("Files"),
                                  CountText(double(progress.files), locale)));
}

void TScanRequests::OnFinished() {
    TResultDocument& document = FParts.document;
    // The result leaves FScan here and belongs to this function until Replace takes it; the early
    // return destroys it.
    std::unique_ptr<TScanResult> result = FScan.TakeResult();
    if (FStopped || !result) {
        document.SetMode(TWindowMode::Idle);
        return;
    }
    const TScanSession& session = *result->Session;
    WriteLogLine(session.StatusText());
    // Appended and not assigned, so the errors RunStartupTarget stored stay in front of the scan's
    // own.
    for (const TScanFailure& failure : session.Failures())
        FErrors += QStringLiteral("  %1: %2 [%3]")
                       .arg(Tr("Error"), TrText(QString::fromStdString(failure.message)),
                            QString::fromStdString(failure.source));
    // The mode returns to Idle only after this box is closed, so Execute refuses new requests
    // behind it.
    if (!result->LoadError.empty())
        MessageDlg(&FParts.window, TrText(ToQString(result->LoadError)), TMsgDlgType::Error);
    // Both texts are made before the reset below, which destroys the session they read.
    // FShownStatus lets RetranslateStatus recognise this text later.
    FShownStatus = StatusText(*result);
    FParts.top.SetStatus(FShownStatus);
    FParts.top.ShowUnread(UnreadText(*result));
    // Every source failed: the errors are what there is to show.
    if (session.Stores().empty()) result.reset();
    // From here on session must not be used: the reset may have destroyed it, and Replace takes
    // over what is left.
    document.SetMode(TWindowMode::Idle);
    if (result) {
        WriteLogLine("Loading tree");
        document.Replace(std::move(result));
    }
    // After a scan whose sources all failed the document is still empty, since Start cleared it,
    // and the bar goes back to 0.
    FParts.top.SetProgress(document.Result() ? 100 : 0);
    WriteLogLine("ShowFreespace");
    UpdateDriveLabels();
    WriteLogLine("Scan complete");
    emit ResultShown();
}

QString TScanRequests::StatusText(const TScanResult& result) const {
    const TScanSession& session = *result.Session;
    const QString seconds = QString::asprintf("%1.2f", session.ElapsedSeconds());
    QString text =
        session.Cancelled()
            ? Tr("Scan cancelled after %1 seconds: results incomplete").arg(seconds)
            : QStringLiteral("%1 %2 %3").arg(Tr("Scan complete in"), seconds, Tr("seconds"));
    // Marks of what the result leaves out, summed over the sources.
    auto note = [&](int64_t TNTFS_FILES::*count, const QString& one, const QString& many) {
        // Stores with 2, 0 and 1 such records add up to 3 and take the plural text; a total of 1
        // takes the singular, and 0 adds nothing.
        int64_t total = 0;
        for (const auto& store : session.Stores())
            total += (*store).*count;
        if (total > 0)
            text +=
                QStringLiteral("  (%1 %2)")
                    .arg(CountText(double(total), FParts.format.locale), total == 1 ? one : many);
    };
    note(&TNTFS_FILES::FOrphanRecords, Tr("record outside every folder left out"),
         Tr("records outside every folder left out"));
    note(&TNTFS_FILES::FDamagedRecords, Tr("damaged record left out"),
         Tr("damaged records left out"));
    note(&TNTFS_FILES::FSkippedRows, Tr("row without a path skipped"),
         Tr("rows without a path skipped"));
    return text + FErrors;
}

// "(1 folder could not be read, 12 folders not read)": failures to read,
// then what a cancelled scan left.
QString TScanRequests::UnreadText(const TScanResult& result) const {
    // Each unread folder counts once, by its error: kUnreadCancelled as left, anything else as
    // failed.
    int64_t failed = 0, left = 0;
    for (const auto& store : result.Session->Stores())
        for (const TUnreadFolder& unread : store->FUnreadFolders)
            ++(unread.Error == kUnreadCancelled ? left : failed);
    QStringList parts;
    const auto count = [&](int64_t n) { return CountText(double(n), FParts.format.locale); };
    if (failed > 0)
        parts << (failed == 1 ? Tr("1 folder could not be read")
                              : Tr("%1 folders could not be read").arg(count(failed)));
    if (left > 0)
        parts << (left == 1 ? Tr("1 folder not read") : Tr("%1 folders not read").arg(count(left)));
    // Empty when nothing was missed, which is also what Start passes to clear the mark.
    return parts.isEmpty() ? QString() : u'(' + parts.join(QStringLiteral(", ")) + u')';
}

void TScanRequests::ShowUnreadFolders() {
    const TScanResult* result = FParts.document.Result();
    if (!result) return;
    // The window is the parent, so it deletes the dialog at the latest when it goes itself; show
    // returns without waiting for an answer.
    auto* dialog = new TUnreadFoldersDialog(UnreadEntries(*result), &FParts.window);
    dialog->show();
}

void TScanRequests::RetranslateStatus() {
    const TScanResult* result = FParts.document.Result();
    if (!result || !result->Session) return;
    // Another message, such as a target error from ReportError, may have replaced the scan's
    // status, and it must stay.
    if (FParts.top.Status() == FShownStatus) {
        FShownStatus = StatusText(*result);
        FParts.top.SetStatus(FShownStatus);
    }
    FParts.top.ShowUnread(UnreadText(*result));
}

// Called from Start while there is no result, so input keeps its defaults, and again from
// OnFinished once the new result is in the document.
void TScanRequests::UpdateDriveLabels() {
    TDriveLabelInput input;
    if (const TScanResult* result = FParts.document.Result()) {
        const TScanSession& session = *result->Session;
        input.target = FRequest.labelTarget;
        input.ds = session.ds();
        input.rootAllocated = session.rootmftmulti().SubFoldersTotSizeAlloc;
        // The CSV and export marks come from the first store alone. The test for an empty list
        // stands first because a scan can end without a store to index.
        input.csvHasCapacity = !session.Stores().empty() && session.Stores()[0]->WasCSVFile &&
                               session.Stores()[0]->CSVDinfo.hastotalandfreespace;
        input.jsonExport = !session.Stores().empty() && session.Stores()[0]->WasNcduFile;
        input.scannedPath = FRequest.scannedPath;
        input.previousSerial = FParts.top.Scanned();
    }
    FDriveLabels = ComputeDriveLabels(input, FParts.format);
    // The entry's text is not part of input, so it is put in after the labels are computed.
    if (input.target == TLabelTarget::Drive) FDriveLabels.lblDrive = FRequest.driveText;
    FParts.top.ShowLabels(FDriveLabels);
    emit CaptionChanged(FDriveLabels.caption);
}

bool TScanRequests::RunStartupTarget() {
    // Once a scan was started, later calls return true without scanning again. After a failure the
    // flag stays unset, and another call resolves the targets afresh.
    if (FStartupScanned) return true;
    const std::vector<std::string>& given = FParts.commandLine.Positional();
    if (given.empty()) return false;
    // Each target on its own: those that resolve are scanned, the others
    // named in the status line beside the result.
    TRequest request;
    QString errors;
    for (const std::string& target : given) {
        // AddTarget would report each failure at once and might offer a relaunch. Here errors are
        // collected instead: of /a and a missing /b, /a is scanned and /b is named.
        const TResolvedTargets resolved =
            ResolveTargets({{target}, FParts.settings.fullScanNTFSIfPossible, false});
        if (resolved.Ok())
            request.targets.push_back(resolved.targets.front());
        else
            errors += QStringLiteral("  %1: %2")
                          .arg(Tr("Error"), QString::fromStdString(resolved.reason));
    }
    if (request.targets.empty()) {
        ReportError(errors.trimmed());
        return false;
    }
    TTargetList& targets = FParts.targets;
    const TScanTarget& first = request.targets.front();
    // The folder entry is the fallback. Several targets select the multiple entry, a single MFT or
    // CSV file the entry of its kind, and a path that is listed its own entry.
    int entry = targets.EntryOfKind(DT_FOLDER);
    if (request.targets.size() > 1)
        entry = targets.EntryOfKind(DT_MULTIPLE);
    else if (first.kind == DT_MFTFILE || first.kind == DT_CSVFILE)
        entry = targets.EntryOfKind(first.kind);
    else if (const int drive = targets.EntryOfPath(first.path); drive >= 0)
        entry = drive;
    targets.Select(entry);
    const TTargetEntry& selected = *targets.Selected();
    // A single target that is neither an MFT nor a CSV file is labelled by the selected entry's
    // kind, so a path listed as a drive gets the Drive label and an unlisted one Folder.
    request.labelTarget = request.targets.size() > 1 ? TLabelTarget::Multiple
                          : first.kind == DT_MFTFILE ? TLabelTarget::MftFile
                          : first.kind == DT_CSVFILE ? TLabelTarget::CsvFile
                                                     : LabelTargetOf(selected.kind);
    request.driveText = QString::fromStdString(selected.text);
    // first refers into request.targets, so these copies are made before the request is moved into
    // Start.
    request.scannedPath = QString::fromStdString(first.path);
    request.currentDrive = first.path;
    FStartupScanned = true;
    Start(std::move(request));
    // Set after Start, which clears FErrors. It is still in time, because FScan announces its end
    // through the event queue and OnFinished cannot run before this function has returned.
    FErrors = errors;
    return true;
}

}  // namespace plenova
