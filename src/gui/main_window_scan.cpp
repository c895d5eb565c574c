// The scan request: from the selected target to a loaded result.
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/elevation.h"
#include "engine/device/device_paths.h"
#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "filter/filter_parse.h"
#include "gui/detached_process.h"
#include "gui/file_dialogs.h"
#include "gui/file_list_model.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_view.h"
#include "gui/gui_text.h"
#include "gui/history_combo.h"
#include "gui/main_window.h"
#include "gui/message_dialog.h"
#include "gui/select_multiple_dialog.h"
#include "gui/status_strip.h"
#include "gui/tree_view_sync.h"

namespace plenova {

namespace {

// Turns the selected entry or the command line's targets into a TRequest and runs one scan for it.
// actScanExecute and RunStartupTarget both end in StartScan, which saves the view state, sets
// FScanInProgress, empties the views and starts FScan; OnScanFinished later takes the result,
// fills the views and ends the request through CompleteRequest. FRequest, FRequestErrors,
// FRememberedView and FZoomAddress carry what is needed across that gap. A request is resolved
// before StartScan, so a target that fails leaves the old result on screen. The models point into
// the tree and stores of FResult, so they must be detached before it is reset.
bool Exists(const std::string& path) {
    std::error_code ignored;
    // The error_code overload doesn't throw for a path that can't be examined, such as one below a
    // folder without search permission; it then counts as missing.
    return std::filesystem::exists(path, ignored);
}

// Kinds not named here, such as DT_FOLDER and DT_USERFOLDER, count as folders; ResolveRequest
// raises those two to Drive when their path is a listed drive.
TLabelTarget LabelTargetOf(TTargetKind kind) {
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

// Glob patterns of a file dialog that match an extension in any case.
QString AnyCase(const QString& extension) {
    // A character becomes a bracket set of its two cases, so "csv" gives *.[cC][sS][vV]. The dot
    // of "json.gz" has no case and becomes [..], which still matches one dot.
    QString pattern = QStringLiteral("*.");
    for (const QChar c : extension)
        pattern += u'[' + c.toLower() + c.toUpper() + u']';
    return pattern;
}

// The result files a scan can read: CSV/TSV and the JSON exports of ncdu and
// gdu; "All Files" for such an export saved without an extension, which is
// recognised by its content.
QString ResultFileFilter() {
    const QString csv = AnyCase(QStringLiteral("csv")), tsv = AnyCase(QStringLiteral("tsv"));
    // Both markers occur twice: the first filter takes either type, the next two take one each.
    // The doubled semicolon separates the filters of a Qt file dialog.
    return QStringLiteral(".CSV/.TSV (%1 %2);;.CSV (%1);;.TSV (%2);;").arg(csv, tsv) +
           Tr("ncdu/gdu JSON") +
           QStringLiteral(" (%1 %2);;")
               .arg(AnyCase(QStringLiteral("json")), AnyCase(QStringLiteral("json.gz"))) +
           Tr("All Files") + QStringLiteral(" (*)");
}

}  // namespace

// Runs a scan of the entry shown in cbDrive. The initiator decides where the source comes from:
// ScanButton may open a dialog, ScanCommand repeats the last folder and Drop takes the dropped
// file. No scan starts when the user cancels or the target can't be resolved.
void TfrmPlenovaMain::actScanExecute(TInitiator initiator) {
    const TTargetEntry* entry = SelectedEntry();
    WriteLogLine("actScan \"" + (entry ? entry->text : std::string()) + "\"");
    // A running scan owns the stores: nothing may start another meanwhile,
    // nor while a filter or an export reads them.
    if (!entry || FScanInProgress || FClosing || FBusy != TBusy::None) return;
    // A copy, because entry points into FTargets and ResolveMultiple rebuilds that vector while
    // the request is being resolved.
    const TTargetEntry chosen = *entry;
    std::optional<TRequest> request =
        chosen.kind == DT_MULTIPLE ? ResolveMultiple(initiator) : ResolveRequest(initiator, chosen);
    if (request) StartScan(std::move(*request));
}

// Gives the path to scan and asks for it where the entry doesn't name a place itself. nullopt
// means cancelled or not found; an entry without a path gives an empty string, which
// ResolveRequest turns down as well.
std::optional<std::string> TfrmPlenovaMain::ChooseSource(TInitiator initiator,
                                                         const TTargetEntry& entry) {
    switch (entry.kind) {
        case DT_FOLDER: {
            // F5 scans the last target again; with nothing scanned yet it
            // asks, as the Scan button does.
            if (initiator == TInitiator::ScanCommand && !FCurrentDrive.empty())
                return FCurrentDrive;
            const QString folder = ChooseFolder(this, QString::fromStdString(FCurrentDrive));
            if (folder.isEmpty()) return std::nullopt;
            return folder.toStdString();
        }
        case DT_MFTFILE:
        case DT_CSVFILE: {
            // The drop has already named the file, so it goes on to resolving without a dialog.
            if (initiator == TInitiator::Drop) return FDragDropFilename;
            const bool mft = entry.kind == DT_MFTFILE;
            const QString filter =
                mft ? Tr("MFT Dump") + QStringLiteral(" (") + AnyCase(QStringLiteral("mft")) +
                          QStringLiteral(");;") + Tr("All Files") + QStringLiteral(" (*)")
                    : ResultFileFilter();
            // The dialog starts in the folder that holds the last source, such as /data after
            // /data/scan.csv; if that source is gone, the start folder is passed empty.
            const QString file = ChooseFileToOpen(
                this, mft ? Tr("Select MFT") : Tr("Select CSV file"),
                Exists(FCurrentDrive)
                    ? QString::fromStdString(std::filesystem::path(FCurrentDrive).parent_path())
                    : QString(),
                filter);
            if (file.isEmpty()) return std::nullopt;
            // Checked here so that a missing file gets a message box instead of an error in the
            // status line.
            if (!Exists(file.toStdString())) {
                MessageDlg(this, Tr("File not found"), TMsgDlgType::Error);
                return std::nullopt;
            }
            return file.toStdString();
        }
        default:
            return entry.path;
    }
}

// Builds a request with exactly one target. Label kind and text start from the chosen entry;
// AddTarget decides whether the path can be scanned and has already reported the reason when this
// returns nullopt.
std::optional<TfrmPlenovaMain::TRequest> TfrmPlenovaMain::ResolveRequest(
    TInitiator initiator, const TTargetEntry& entry) {
    // Kinds other than the two file kinds are logged as DT_FOLDER, drives included.
    WriteLogLine(entry.kind == DT_MFTFILE   ? "DT_MFTFILE"
                 : entry.kind == DT_CSVFILE ? "DT_CSVFILE"
                                            : "DT_FOLDER");
    const std::optional<std::string> path = ChooseSource(initiator, entry);
    if (!path || path->empty()) return std::nullopt;
    TRequest request;
    request.labelTarget = LabelTargetOf(entry.kind);
    request.driveText = QString::fromStdString(entry.text);
    // A chosen folder that is a listed mount point scans as that entry.
    if (entry.kind == DT_FOLDER || entry.kind == DT_USERFOLDER)
        if (const int at = EntryOfPath(AbsoluteTargetPath(*path)); at >= 0) {
            // EntryOfPath finds drive entries only, so choosing /mnt/data by hand, when that mount
            // is listed, gives the same labels as picking it in the list.
            request.labelTarget = TLabelTarget::Drive;
            request.driveText = QString::fromStdString(FTargets[size_t(at)].text);
        }
    // Asks for the keys held at this moment, not those of the last event, as a dialog may have run
    // in between. Ctrl requests the full scan for this request even with the option off.
    const bool ctrl = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    if (!AddTarget(request, *path, ctrl || FFullScanNTFSIfPossible)) return std::nullopt;
    // front() exists because AddTarget returned true. Its path is the resolved one, which may
    // differ from the text that was chosen.
    request.scannedPath = QString::fromStdString(request.targets.front().path);
    request.currentDrive = request.targets.front().path;
    return request;
}

// Resolves one path and appends it to the request. On failure the request stays as it was and the
// reason goes to the status line; for a block device, when not running as root, an elevated
// restart may be offered too. False tells the caller to give up the whole request.
bool TfrmPlenovaMain::AddTarget(TRequest& request, const std::string& path, bool fullScan) {
    std::string reason;
    const std::string absolute = AbsoluteTargetPath(path);
    // A name that NamesPortableDevice recognises is passed on as given; other paths go in the
    // absolute form that the device check below also uses.
    std::optional<TScanTarget> target = ResolveScanTarget(
        NamesPortableDevice(BytesToUtf16(path)) ? path : absolute, fullScan, reason);
    if (target) {
        if (!target->fullScanVolume.empty()) WriteLogLine("FullNTFSScanForFolder TRUE");
        request.targets.push_back(std::move(*target));
        return true;
    }
    // The old result stays on screen: the target is named, nothing is cleared.
    ReportRequestError(Tr("Error") + QStringLiteral(": ") + QString::fromStdString(reason));
    struct stat info {};
    // stat needs no read permission on the device itself, so it can tell a block device even where
    // opening it is refused.
    const bool unreadableDevice = ::stat(absolute.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
    // The question comes last in the chain, so it is put only for a block device, without root
    // rights and where CanRelaunchElevated allows it.
    if (unreadableDevice && ::geteuid() != 0 && CanRelaunchElevated() &&
        MessageDlg(this,
                   Tr("Reading this volume needs access to its device.") + u'\n' +
                       Tr("Restart Plenova as Administrator?"),
                   TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        // The failed target goes first and in absolute form, so it doesn't depend on the new
        // process's working directory. Of the old arguments, those starting with "--" or "/"
        // follow.
        std::vector<std::string> arguments = {absolute};
        for (const std::string& a : FStart.commandLine.Arguments())
            if (a.rfind("--", 0) == 0 || a.rfind('/', 0) == 0) arguments.push_back(a);
        const auto command = WindowRelaunchCommand(SelfExecutable(), arguments);
        QStringList args;
        // command[0] is the program to start, so the arguments begin at 1.
        for (size_t i = 1; i < command.size(); ++i)
            args << QString::fromStdString(command[i]);
        // The window is closed only if the new process could be started; otherwise it stays, with
        // the error in the status line.
        if (StartDetached(QString::fromStdString(command[0]), args)) close();
    }
    return false;
}

// Collects the checked entries of the selection dialog into one request. Only ScanButton opens the
// dialog; other initiators reuse what is checked in it. One entry that can't be resolved ends the
// request, so no partial scan starts.
std::optional<TfrmPlenovaMain::TRequest> TfrmPlenovaMain::ResolveMultiple(TInitiator initiator) {
    WriteLogLine("DT_MULTIPLE");
    if (initiator == TInitiator::ScanButton) {
        FSelectMultiple->LoadList(FTargets);
        if (FSelectMultiple->exec() != QDialog::Accepted) return std::nullopt;
        FlushConfiguration();  // the dialog keeps the user's folders
        // Rebuilds FTargets with the custom folders the configuration now holds and leaves cbDrive
        // on the entry with the same text, if it is still there.
        RefreshTargetListKeepSelection();
    }
    const std::vector<TTargetEntry> checked = FSelectMultiple->CheckedEntries();
    if (checked.empty()) return std::nullopt;
    TRequest request;
    request.labelTarget = TLabelTarget::Multiple;
    for (const TTargetEntry& entry : checked) {
        WriteLogLine("MULTI DT_USERFOLDER");
        if (!AddTarget(request, entry.path, FFullScanNTFSIfPossible)) return std::nullopt;
    }
    // With several sources scannedPath and driveText stay empty. The last source becomes
    // FCurrentDrive, where the next folder or file dialog starts.
    request.currentDrive = request.targets.back().path;
    return request;
}

void TfrmPlenovaMain::ReportRequestError(const QString& text) {
    WriteLogLine(text.toStdString());
    lblStatus->setText(text);
}

// Starts the scan of a resolved request. The order matters: view state and zoom are read from the
// old tree before ClearResults frees it, and FScanInProgress is set before anything is cleared, so
// actScanExecute refuses a second scan from then on. OnScanFinished picks up the result.
void TfrmPlenovaMain::StartScan(TRequest request) {
    // Without a tree, as before the first scan, a default state is stored, so nothing from an
    // earlier scan is restored later.
    FRememberedView = Tree() ? SaveViewState(*Tree(), FFileList) : TViewState{};
    FPendingFileSelection = FRememberedView.FileListSelected;
    // The zoom is taken up again if its folder is still there afterwards.
    FZoomAddress = Tree() ? AddressOf(*Tree(), FTreemapRoot) : TNodeAddress{};
    // Monitoring belongs to the result about to be dropped; CompleteRequest starts it again if
    // there is a new one.
    StopFolderMonitoring();
    FScanInProgress = true;
    SetScanControls(true);
    ClearResults();
    // UpdateDriveLabels reads FRequest together with FResult, so the new request moves in after
    // the old result is gone.
    FRequest = std::move(request);
    FCurrentDrive = FRequest.currentDrive;
    FRequestErrors.clear();
    // "Filter Scan Results" on: the panel's filters; off: the command line's
    // (normally none).
    const TCommandLine& cl = FStart.commandLine;
    const TFilterSpec filters = Action("actFilterScanResults")->isChecked()
                                    ? PanelFilters()
                                    : CommandLineFilters(cl, FState.matchPathFilter);
    TScanOptions options;
    options.FilterInclude = filters.include;
    options.FilterExclude = filters.exclude;
    options.MatchEntirePath = filters.matchPath;
    options.FullScanNTFSIfPossible = FFullScanNTFSIfPossible;
    options.ShowMaxModifiedDate = FShowMaxModifiedDate;
    TTreeLoadOptions load;
    load.FileNodeMinGroupSize = FFileNodeMinGroupSize;
    load.FoldersOnlyFilter = filters.FoldersOnly();
    load.Lazy = true;
    // A fresh throttle, so that the percent and time of the last scan don't count in this one.
    FThrottle = TProgressThrottle();
    lblStatus->setText(Tr("Scanning..."));
    FScan.Start(FRequest.targets, options, load);
    // SetScanControls leaves btnCancel disabled; it can be pressed only now that there is a scan
    // to cancel.
    btnCancel->setEnabled(true);
}

// Shows either btnScan or btnCancel. btnCancel is disabled in both directions, and StartScan
// enables it after FScan has started. The actions are looked up by name, so the names here must
// match those that Action knows.
void TfrmPlenovaMain::SetScanControls(bool scanning) {
    cbDrive->setEnabled(!scanning);
    btnScan->setEnabled(!scanning);
    btnScan->setVisible(!scanning);
    btnCancel->setVisible(scanning);
    btnCancel->setEnabled(false);
    for (const char* name : {"actScan", "actSelectFolder", "actSelectCSV", "actSelectMultiple",
                             "actSelectMFT", "actDumpMFT", "actResetConfig"})
        Action(name)->setEnabled(!scanning);
    // At the end of a scan the bar is left to CompleteRequest, which sets it to 100 or 0.
    if (scanning) pbProgress->setValue(0);
}

void TfrmPlenovaMain::ClearResults() {
    // Qt stacks override cursors, so this call needs the matching restoreOverrideCursor at the
    // end; an early return in between would leave the busy cursor on.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The views let go of the nodes before the stores under them go; a file
    // list load that reads them stops first.
    CancelFileJob();
    DropTreemap();
    FTreeModel->SetTree(nullptr);
    FFileModel->SetList(nullptr);
    FFileList.Clear();
    FFileList.InvalidateSortedLists();
    sbFiles->SetPanelText(0, {});
    sbFiles->SetPanelText(2, {});
    LoadFileTypes();
    FResult.reset();
    // Must follow the reset: with FResult null the labels are computed from a default input
    // instead of the old session.
    UpdateDriveLabels();
    sbTree->SetPanelText(0, {});
    sbTree->SetPanelText(1, {});
    UpdateTreeActions();
    QApplication::restoreOverrideCursor();
}

// The throttle judges by percent and time whether this progress is shown. A skipped one isn't
// kept, as the next carries newer totals.
void TfrmPlenovaMain::ShowScanProgress(const TOverallProgress& progress) {
    if (!FThrottle.ShouldShow(progress.percent, std::chrono::steady_clock::now())) return;
    // The bar gets a value within its range: 103 shows as 100.
    pbProgress->setValue(std::clamp(progress.percent, 0, 100));
    // Reads for example "Scanning... (Folders: 12  Files: 340)". One arg call fills all five
    // markers in a single pass, so a percent sign in a translated word isn't taken for a marker.
    lblStatus->setText(QStringLiteral("%1 (%2: %3  %4: %5)")
                           .arg(Tr("Scanning..."), Tr("Folders"),
                                CountText(double(progress.folders), FFormat.locale), Tr("Files"),
                                CountText(double(progress.files), FFormat.locale)));
}

// Takes the result from FScan and brings the window back to idle. CompleteRequest also runs before
// an exception is passed on, as FScanInProgress would otherwise stay true and block later scans.
void TfrmPlenovaMain::OnScanFinished() {
    try {
        LoadResult(FScan.TakeResult());
    } catch (...) {
        CompleteRequest();  // the controls come back whatever happened
        throw;
    }
    CompleteRequest();
    if (Tree()) {
        // The old root went with the old tree, so the zoomed folder is looked up in the new one by
        // its address, which is then emptied because it serves one scan.
        FTreemapRoot = FindAddress(*Tree(), FZoomAddress);
        FZoomAddress = {};
        RedrawTreemap(true, false);
    }
    if (FResult && FileViewActive()) {
        cbFileSearch->setFocus();
        RequestFileListLoad(0);  // after a drawing that may have started
    }
    // The timer goes through the event loop first, so waiting events can be handled before the
    // picture is taken. With this as its context, the call is dropped if the window is destroyed
    // before then.
    if (!FStart.screenshot.empty() && FStartupScanned)
        QTimer::singleShot(100, this, [this] { TakeScreenshot(); });  // after the type lookups
}

// Takes over the result and fills the views from it. With a null result or a closing window the
// views stay as ClearResults left them. A scan in which some sources failed still loads its tree;
// one without stores ends after the status text.
void TfrmPlenovaMain::LoadResult(std::unique_ptr<TScanResult> result) {
    if (FClosing || !result) return;
    FResult = std::move(result);
    TScanSession& session = *FResult->Session;
    WriteLogLine(session.StatusText());
    // Failures are appended, so targets already refused by RunStartupTarget are still named beside
    // the sources that failed in the scan.
    for (const TScanFailure& failure : session.Failures())
        FRequestErrors += QStringLiteral("  %1: %2 [%3]")
                              .arg(Tr("Error"), TrText(QString::fromStdString(failure.message)),
                                   QString::fromStdString(failure.source));
    if (!FResult->LoadError.empty())
        MessageDlg(this, TrText(ToQString(FResult->LoadError)), TMsgDlgType::Error);
    // Comes after the loop because the text includes FRequestErrors, and before the reset below
    // because it reads the session.
    lblStatus->setText(ScanStatusText(*FResult));
    if (session.Stores().empty()) {
        FResult.reset();  // every source failed: the errors are what there is to show
        UpdateDriveLabels();
        return;
    }
    WriteLogLine("Loading tree");
    // The sort order is set before the model gets the tree, so the rows first appear in that
    // order.
    FResult->Tree->SetSort(FTreeSortColumn, FTreeSortDescending);
    FTreeModel->SetTree(FResult->Tree.get());
    ApplyTreeToView();
    LoadFileTypes();
    WriteLogLine("ShowFreespace");
    UpdateDriveLabels();
}

// Restores the state saved by StartScan into the new tree and file list, then pushes it to the
// view. SetTree must have run before, so that the view shows the same tree.
void TfrmPlenovaMain::ApplyTreeToView() {
    TFolderTree& tree = *FResult->Tree;
    vst->ShowSortIndicator(FTreeSortColumn, FTreeSortDescending);
    RestoreViewState(tree, FFileList, FRememberedView);
    // The file selection isn't lost with this: StartScan has copied it to FPendingFileSelection.
    FRememberedView = {};
    FTreeSync->PushToView();
    const auto selected = tree.Nodes().SelectedNodes();
    if (!selected.empty()) vst->ShowNode(selected.front());
}

// Builds the line from its parts. A cancelled scan of 3.456 seconds with two unreadable folders
// reads "Scan complete in 3.46 seconds (canceled)  (2 folders could not be read)", followed by the
// request's errors.
QString TfrmPlenovaMain::ScanStatusText(const TScanResult& result) const {
    const TScanSession& session = *result.Session;
    // asprintf reads %s as UTF-8, hence toUtf8; the temporary byte arrays live until the whole
    // expression is done.
    QString text = QString::asprintf("%s %1.2f %s", Tr("Scan complete in").toUtf8().constData(),
                                     session.ElapsedSeconds(), Tr("seconds").toUtf8().constData());
    if (session.Cancelled()) text += QStringLiteral(" (%1)").arg(Tr("canceled"));
    // Marks of what the result leaves out, summed over the sources.
    auto note = [&](int64_t TNTFS_FILES::*count, const QString& one, const QString& many) {
        int64_t total = 0;
        for (const auto& store : session.Stores())
            total += (*store).*count;
        if (total > 0)
            text += QStringLiteral("  (%1 %2)")
                        .arg(CountText(double(total), FFormat.locale), total == 1 ? one : many);
    };
    note(&TNTFS_FILES::FUnreadableFolders, Tr("folders could not be read"),
         Tr("folders could not be read"));
    note(&TNTFS_FILES::FSkippedRows, Tr("row without a path skipped"),
         Tr("rows without a path skipped"));
    return text + FRequestErrors;
}

// Ends a request with or without a result; FResult decides between a full bar with monitoring and
// an empty bar without. The flag falls first, so the calls after it find the window idle.
void TfrmPlenovaMain::CompleteRequest() {
    FScanInProgress = false;
    SetScanControls(false);
    pbProgress->setValue(FResult ? 100 : 0);
    UpdateTreeActions();
    UpdateTreeSelectionTotals();
    if (FResult) StartFolderMonitoring();
    WriteLogLine("Scan complete");
}

// Computes the labels and the window caption from one input. Without a result that input keeps its
// defaults, as after ClearResults or when every source failed.
void TfrmPlenovaMain::UpdateDriveLabels() {
    TDriveLabelInput input;
    if (FResult && FResult->Session) {
        const TScanSession& session = *FResult->Session;
        input.target = FRequest.labelTarget;
        input.ds = session.ds();
        input.rootAllocated = session.rootmftmulti().SubFoldersTotSizeAlloc;
        // Stores() is tested for being empty before [0] is read; the capacity is taken from the
        // first store alone.
        input.csvHasCapacity = !session.Stores().empty() && session.Stores()[0]->WasCSVFile &&
                               session.Stores()[0]->CSVDinfo.hastotalandfreespace;
        input.scannedPath = FRequest.scannedPath;
        // Must be read before the loop below overwrites the label with the new serial.
        input.previousSerial = lblDriveSerial->text();
    }
    FDriveLabels = ComputeDriveLabels(input, FFormat);
    // driveText isn't part of the input, so the drive's name is put in after the computation.
    if (input.target == TLabelTarget::Drive) FDriveLabels.lblDrive = FRequest.driveText;
    const std::pair<QLabel*, const QString*> labels[] = {
        {lblTotalSpace, &FDriveLabels.lblTotalSpace},
        {lblSpaceUsed, &FDriveLabels.lblSpaceUsed},
        {lblSpaceFree, &FDriveLabels.lblSpaceFree},
        {lblSpaceUsedPerc, &FDriveLabels.lblSpaceUsedPerc},
        {lblSpaceFreePerc, &FDriveLabels.lblSpaceFreePerc},
        {lblReservedSpace, &FDriveLabels.lblReservedSpace},
        {lblDrive, &FDriveLabels.lblDrive},
        {lblDriveSerial, &FDriveLabels.lblDriveSerial}};
    for (const auto& [label, text] : labels)
        label->setText(*text);
    setWindowTitle(FDriveLabels.caption);
}

// Scans the command line's targets, at most once per window. Unlike ResolveMultiple it goes on
// past a target that fails, and it doesn't use AddTarget, so no restart question comes up at
// startup.
void TfrmPlenovaMain::RunStartupTarget() {
    if (FStartupScanned) return;
    const std::vector<std::string>& given = FStart.commandLine.Positional();
    // A run started for a screenshot ends here with exit code 1 and without saving settings;
    // otherwise the window stays open.
    auto fail = [this] {
        if (!FStart.screenshot.empty()) {
            FExitCode = 1;
            FSaveOnClose = false;
            close();
        }
    };
    if (given.empty()) return fail();
    // Each target on its own: those that resolve are scanned, the others
    // named in the status line beside the result.
    TRequest request;
    QString errors;
    for (const std::string& target : given) {
        // One target per call, so a failure can be named with its own reason and front() is the
        // one wanted.
        const TResolvedTargets resolved =
            ResolveTargets({{target}, FFullScanNTFSIfPossible, false});
        if (resolved.Ok())
            request.targets.push_back(resolved.targets.front());
        else
            errors += QStringLiteral("  %1: %2")
                          .arg(Tr("Error"), QString::fromStdString(resolved.reason));
    }
    if (request.targets.empty()) {
        ReportRequestError(errors.trimmed());
        return fail();
    }
    // A reference into request.targets: the vector mustn't grow from here on, and first must not
    // be used once the request is moved into StartScan.
    const TScanTarget& first = request.targets.front();
    // Picks the entry to show: several targets give DT_MULTIPLE, an MFT or CSV file its own kind,
    // a listed drive that drive, and the rest DT_FOLDER.
    int entry = EntryOfKind(DT_FOLDER);
    if (request.targets.size() > 1)
        entry = EntryOfKind(DT_MULTIPLE);
    else if (first.kind == DT_MFTFILE || first.kind == DT_CSVFILE)
        entry = EntryOfKind(first.kind);
    else if (const int drive = EntryOfPath(first.path); drive >= 0)
        entry = drive;
    // Makes OnTargetPicked ignore this index change, which could otherwise start a scan of its
    // own.
    FTargetListBusy = true;
    cbDrive->setCurrentIndex(entry);
    FTargetListBusy = false;
    const TTargetEntry& selected = FTargets[size_t(cbDrive->currentIndex())];
    request.labelTarget = request.targets.size() > 1 ? TLabelTarget::Multiple
                          : first.kind == DT_MFTFILE ? TLabelTarget::MftFile
                          : first.kind == DT_CSVFILE ? TLabelTarget::CsvFile
                                                     : LabelTargetOf(selected.kind);
    request.driveText = QString::fromStdString(selected.text);
    request.scannedPath = QString::fromStdString(first.path);
    request.currentDrive = first.path;
    // OnScanFinished takes the screenshot only when this is set.
    FStartupScanned = true;
    StartScan(std::move(request));
    // StartScan clears FRequestErrors, so the refused targets are put in afterwards; LoadResult
    // adds to them and ScanStatusText shows them all.
    FRequestErrors = errors;
}

}  // namespace plenova
