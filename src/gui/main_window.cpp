/*
 * Builds the main window and runs it from first show to close. The constructor creates actions,
 * menus, the result document and the panels around it, then the command objects that take
 * references to those parts, so its order follows their dependencies; the destructor takes the
 * readers of the result down before the document. The first show starts a short timer that runs
 * the command line's target, and a dropped file reaches the same scan requests by another way. How
 * the run ends is kept in FRun: the exit code, whether settings are saved, and whether a close
 * waits for a file being written.
 */
#include "gui/main_window.h"

#include <cfenv>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QSysInfo>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/elevation.h"
#include "app/portable_devices.h"
#include "engine/diagnostic_log.h"
#include "engine/marked_text.h"
#include "engine/ncdu_format.h"
#include "gui/compare_command.h"
#include "gui/detached_process.h"
#include "gui/drive_arrival.h"
#include "gui/dump_command.h"
#include "gui/elevation_panel.h"
#include "gui/export_commands.h"
#include "gui/file_items_mime.h"
#include "gui/file_manager_menus_option.h"
#include "gui/file_type_list.h"
#include "gui/file_types_panel.h"
#include "gui/file_view_panel.h"
#include "gui/filter_panel.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/history_combo.h"
#include "gui/interface_retranslation.h"
#include "gui/item_commands.h"
#include "gui/labels.h"
#include "gui/language_command.h"
#include "gui/live_results.h"
#include "gui/message_dialog.h"
#include "gui/select_multiple_dialog.h"
#include "gui/status_strip.h"
#include "gui/target_list.h"
#include "gui/top_panel.h"
#include "gui/tree_page.h"
#include "gui/treemap_image_export.h"
#include "gui/treemap_panel.h"
#include "gui/tweaks_command.h"
#include "gui/update_panel.h"
#include "live/device_arrival.h"

#ifndef PLENOVA_VERSION
#define PLENOVA_VERSION "0"
#endif

namespace plenova {

// The order of construction matters throughout: most parts are handed on as dereferenced pointers,
// so a part must exist before the first one that takes it. When adding a part, place it after
// those it needs and before ConnectPanels and ConnectDocument.
TfrmPlenovaMain::TfrmPlenovaMain(TWindowStart start, TConfiguration& config, QWidget* parent)
    : QMainWindow(parent), FStart(std::move(start)), FConfig(config) {
    WriteLogLine("FormCreate");
    setObjectName(QStringLiteral("frmPlenovaMain"));
    // Without this Qt delivers neither dragEnterEvent nor dropEvent to the window.
    setAcceptDrops(true);
    EnablePortableDevices();
    WriteLogLine("Disable FP Exceptions");
    // Floating-point faults give infinities and NaNs instead of signals.
    std::fenv_t environment;
    // The saved environment is not restored at the end of the constructor, so the non-stop mode
    // stays in force on this thread afterwards.
    std::feholdexcept(&environment);
    FFormat.locale = QLocale::system();
    FFormat.translate = [](const QString& text) { return TrText(text); };
    FConfig.LoadTreemapColours(FColours);
    // FActions must be filled first: the menus, the filter panel and the tree page are given its
    // actions, whose pointers are set only here.
    CreateActions();
    CreateMenus();
    FDocument = new TResultDocument(this);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    FTop = new TTopPanel(central);
    FFilter = new TFilterPanel(*FDocument, FActions, central);
    layout->addWidget(FTop);
    layout->addWidget(FFilter);
    FPages = new QTabWidget(central);
    FPages->setObjectName(QStringLiteral("PageControl1"));
    FPages->setAccessibleName(Tr("Pages"));
    FTreePage = new TTreePage(*FDocument, FActions, FConfig, FFormat, FIcons, FColours, FPages);
    FPages->addTab(FTreePage, Tr("Tree View"));
    FFileView = new TFileViewPanel(*FDocument, FFormat, FIcons, FPages);
    FPages->addTab(FFileView, Tr("File View"));
    FPages->addTab(CreateAboutPage(), Tr("About"));
    // Stretch 1 gives the pages the spare height; the panels above them are added without a
    // stretch factor.
    layout->addWidget(FPages, 1);
    setCentralWidget(central);
    // Comes after the filter panel, the document and the tree page, because ReadSettings pushes
    // values into all three.
    ReadSettings();

    FTargets = new TTargetList(FTop->Targets(), FConfig, this);
    FSelectMultiple = new TfrmSelectMultiple(FConfig, this);
    FItems = new TItemCommands(*FDocument, FActions, FFormat, *this);
    FMenusOption = new TFileManagerMenusOption(*this, FState.windowsContextMenu);
    addAction(FMenusOption->Action());
    // Menus are found by the object names set in CreateMenus; if a name no longer matches, the
    // entry is left out without an error. Here and in the two later blocks that append to this
    // menu, the entries follow the order of construction: file manager menus, update options, then
    // tweaks, language and elevation.
    if (auto* options = menuBar()->findChild<QMenu*>(QStringLiteral("mnuOptions"))) {
        options->addSeparator();
        options->addAction(FMenusOption->Action());
    }
    connect(FMenusOption, &TFileManagerMenusOption::Toggled, this, [this] { SaveSettings(); });
    FUpdate = new TUpdatePanel(this, FConfig);
    layout->insertWidget(0, FUpdate->Widget());
    FElevation = new TElevationPanel(this, FStart.commandLine);
    // Also inserted at index 0, so it pushes the update panel down: from the top the order is
    // elevation, update, top panel, filter, pages.
    layout->insertWidget(0, FElevation->Widget());
    addActions({FElevation->RestartAction(), FElevation->AlwaysAction()});
    // Inserting before Reset Configuration puts the restart entry between New Instance and Reset
    // Configuration.
    if (auto* file = menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile")))
        file->insertAction(FActions.resetConfig, FElevation->RestartAction());
    if (auto* options = menuBar()->findChild<QMenu*>(QStringLiteral("mnuOptions")))
        options->addActions({FUpdate->CheckOption(), FUpdate->CheckNow()});
    connect(FUpdate, &TUpdatePanel::OptionToggled, this, [this] { SaveSettings(); });
    auto* tweaks = new TTweaksCommand(FConfig, *this);
    addAction(tweaks->Action());
    auto* language = new TLanguageCommand(*this, SelfExecutable());
    addAction(language->Action());
    if (auto* options = menuBar()->findChild<QMenu*>(QStringLiteral("mnuOptions")))
        options->addActions({tweaks->Action(), language->Action(), FElevation->AlwaysAction()});
    FLive = new TLiveResults(*FDocument, FConfig.MonitorFileSystemForChanges(), this);
    connect(FLive, &TLiveResults::StatusText, FTop, &TTopPanel::SetStatus);
    // The document, targets, top panel, filter panel and selection dialog are dereferenced here,
    // so they must have been created by this point.
    FRequests = new TScanRequests({*FDocument, *FTargets, *FTop, *FFilter, *FSelectMultiple,
                                   FActions, FFormat, FScanSettings, FStart.commandLine, *this},
                                  this);
    FExports = new TExportCommands(*FDocument, FActions, FConfig, FStart.commandLine, FFormat,
                                   *FFileView, *this);
    FDump = new TDumpCommand(*FDocument, FActions, *FTargets, *FTop, FFormat, *this);
    auto* compare = new TCompareCommand(*FDocument, *FTop, FFormat, *this);
    addActions({compare->CompareAction(), compare->StopAction()});
    if (auto* file = menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"))) {
        // A group of their own between the targets and the exports.
        QAction* separator = file->insertSeparator(FActions.exportResult);
        file->insertActions(separator, {compare->CompareAction(), compare->StopAction()});
    }
    if (auto* options = menuBar()->findChild<QMenu*>(QStringLiteral("mnuOptions")))
        options->insertAction(FActions.colors, compare->ColourAction());
    connect(compare->ColourAction(), &QAction::toggled, &TreemapPanel(),
            &TTreemapPanel::SetChangeColours);
    // Built after FLive and FRequests because its signals are connected to both of them.
    auto* arrival = new TDriveArrival(*FTargets, *FDocument, this);
    connect(arrival, &TDriveArrival::TargetsRebuilt, FRequests, &TScanRequests::UpdateDriveLabels);
    connect(&arrival->Devices(), &TComponentUSB::MountsChanged, FLive,
            &TLiveResults::MountsChanged);
    ConnectPanels();
    ConnectDocument();
    WriteLogLine("Setup Theme");
    // The title is the version label's text; the label exists because CreateAboutPage has already
    // run.
    setWindowTitle(FVersion->text());
    WriteLogLine("Get Drives");
    FTargets->Refresh();
    FFileView->Search().SetHistory(FConfig.History(THistory::Search));
    FFilter->SetHistories(FConfig.History(THistory::FilterInclude),
                          FConfig.History(THistory::FilterExclude));
    ApplyRestoredState();
    UpdateActions();

    // Only prepared here. showEvent starts it, so a window that is never shown never runs the
    // command line's target.
    FStartTimer.setSingleShot(true);
    FStartTimer.setInterval(50);
    connect(&FStartTimer, &QTimer::timeout, this, Guarded([this] { RunStartupTarget(); }));
}

// Everything that reads the result ends before it goes: the commands and
// panels wait for their workers as they go, the document goes last.
TfrmPlenovaMain::~TfrmPlenovaMain() {
    // Set here as well as in closeEvent, since a window can be destroyed without having been
    // closed.
    FRun.closing = true;
    // Pages that go report a new current page: not to a window that goes.
    FPages->blockSignals(true);
    // Scan requests are stopped and deleted before the other parts, while the panels and the
    // document they refer to still exist. Deleting a QObject also takes it off its parent's list
    // of children, so the base class does not delete these parts a second time.
    FRequests->Stop();
    delete FRequests;
    delete FExports;
    delete FDump;
    delete FMenusOption;
    delete FLive;  // its monitors stop before the stores they watch go
    delete FFileView;
    delete FTreePage;
    delete FDocument;
}

// Runs first in the middle of the constructor, when the target list and the command objects are
// still null. It may therefore touch only the filter panel, the document and the treemap panel, or
// a new line here would break the start.
void TfrmPlenovaMain::ReadSettings() {
    const TIniFile& ini = FConfig.Ini();
    FFontHeight = ini.ReadInteger(kMainSection, "fontheight4", 12);
    FScanSettings.fullScanNTFSIfPossible = FConfig.FullScanNTFSIfPossible();
    FScanSettings.fileNodeMinGroupSize = FConfig.FileNodeMinGroupSize();
    FScanSettings.showMaxModifiedDate = FConfig.ShowMaxModifiedDate();
    FFormat.TreeDecimals = FConfig.DecimalPlaces();
    TTreeLoadOptions load;
    // The filter panel and the document receive the same minimum group size that goes into the
    // scan settings, so the three do not disagree about when files are grouped.
    load.FileNodeMinGroupSize = FScanSettings.fileNodeMinGroupSize;
    FFilter->SetLoadOptions(load);
    FDocument->SetLoadOptions(load);
    TreemapPanel().SetGradient(FConfig.GradientEnabled());
}

// The object name is the key by which Action() finds the action again, and the caption is the
// English source text, translated here. An empty key leaves the action without a shortcut, which a
// caller can still set afterwards.
QAction* TfrmPlenovaMain::NewAction(const char* name, const char* caption,
                                    const QKeySequence& key) {
    auto* action = new QAction(TranslatedCaption(QString::fromUtf8(caption)), this);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) action->setShortcut(key);
    // Shortcuts work anywhere in the window, menus or not.
    action->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window itself makes its shortcut work without a menu entry. Select
    // MFT, for example, is put in no menu by CreateMenus, yet Ctrl+Alt+F3 reaches it.
    addAction(action);
    return action;
}

// Searches the window's descendants for an exact, case-sensitive object name such as "actScan". An
// unknown name gives null, so callers must check the result or be sure of the name.
QAction* TfrmPlenovaMain::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void TfrmPlenovaMain::CreateActions() {
    TWindowActions& a = FActions;
    a.scan = NewAction("actScan", "Scan", QKeySequence(Qt::Key_F5));
    // Replaces the single key given above with two; the first of the list, F5, is the primary one
    // that menus show.
    a.scan->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_F5)});
    a.selectFolder = NewAction("actSelectFolder", "Select Folder...", QKeySequence(Qt::Key_F3));
    a.selectCSV =
        NewAction("actSelectCSV", "Select CSV file...", QKeySequence(Qt::SHIFT | Qt::Key_F3));
    a.selectMultiple =
        NewAction("actSelectMultiple", "Select Multiple...", QKeySequence(Qt::ALT | Qt::Key_F3));
    a.selectMFT =
        NewAction("actSelectMFT", "Select MFT", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F3));
    a.dumpMFT = NewAction("actDumpMFT", "Dump MFT File");
    a.resetConfig = NewAction("actResetConfig", "Reset Configuration to default values");
    a.newInstance = NewAction("actNewInstance", "New Instance", QKeySequence(Qt::CTRL | Qt::Key_N));
    a.exit = NewAction("actExit", "Exit");
    a.showFileTypes = NewAction("actShowFileTypes", "Show File Types", QKeySequence(Qt::Key_F8));
    a.showTreemap = NewAction("actShowTreemap", "Show Treemap", QKeySequence(Qt::Key_F9));
    a.showAllocatedSize = NewAction("actShowAllocatedSize", "Show Allocated Size on Treemap");
    a.showFreeSpace = NewAction("actShowFreeSpace", "Show Free Space on Treemap");
    a.showTreemapFilenames =
        NewAction("actShowTreemapFilenames", "Show Folder and File Names on Treemap",
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // These four start checked, while free space below is checkable but starts unchecked. Nothing
    // is connected to the actions yet, so setting the state here triggers no work.
    for (QAction* option :
         {a.showFileTypes, a.showTreemap, a.showAllocatedSize, a.showTreemapFilenames}) {
        option->setCheckable(true);
        option->setChecked(true);
    }
    a.showFreeSpace->setCheckable(true);
    a.exportTreemap = NewAction("actExportTreemap", "Save Treemap Image as .png file",
                                QKeySequence(Qt::CTRL | Qt::Key_S));
    a.colors = NewAction("actColors", "Colors...");
    a.zoom = NewAction("actZoom", "Zoom Treemap");
    // The keypad modifier limits the second shortcut to the plus of the numeric keypad; the plus
    // of the main keys does not zoom. Unzoom treats minus the same way.
    a.zoom->setShortcuts(
        {QKeySequence(Qt::Key_F10), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)});
    a.unzoom = NewAction("actUnzoom", "Unzoom Treemap");
    a.unzoom->setShortcuts(
        {QKeySequence(Qt::Key_F11), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)});
    a.unzoom->setEnabled(false);
    a.filterScanResults = NewAction("actFilterScanResults", "Filter Scan Results",
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    a.filterScanResults->setCheckable(true);
    a.applyFilter =
        NewAction("actApplyFilter", "Apply Filter", QKeySequence(Qt::SHIFT | Qt::Key_F5));
    a.autoScan = NewAction("actAutoScan", "Auto scan after making selection");
    a.autoScan->setCheckable(true);
    a.autoScan->setChecked(true);

    // A QActionGroup is exclusive by default: checking one unit unchecks the one before it, so
    // exactly one display unit is in force.
    a.displayUnits = new QActionGroup(this);
    // TrNoop only marks the captions for translation; NewAction translates them. The order of this
    // table is also the order in the View menu, which takes the group's actions as they were
    // added.
    const std::pair<const char*, const char*> units[] = {
        {"actDisplayDynamic", TrNoop("Display Dynamic values")},
        {"actDisplayBytes", TrNoop("Display Byte values")},
        {"actDisplayKB", TrNoop("Display KB values")},
        {"actDisplayMB", TrNoop("Display MB values")},
        {"actDisplayGB", TrNoop("Display GB values")},
        {"actDisplayTB", TrNoop("Display TB values")}};
    for (size_t i = 0; i < std::size(units); ++i) {
        QAction* unit = NewAction(units[i].first, units[i].second);
        unit->setCheckable(true);
        // Only index 0, the dynamic unit, starts checked; indexes 1 to 5, bytes to TB, start
        // unchecked.
        unit->setChecked(i == 0);
        a.displayUnits->addAction(unit);
    }
    a.resetTreeExpansion =
        NewAction("actResetTreeExpansion", "Reset tree expansion", QKeySequence(Qt::Key_F4));
    a.expandAll = NewAction("actExpandAll", "Expand All", QKeySequence(Qt::SHIFT | Qt::Key_F4));
    a.selectParent = NewAction("actSelectParent", "Select Parent", QKeySequence(Qt::Key_F6));
    a.reselectChild = NewAction("actReselectChild", "Reselect Child", QKeySequence(Qt::Key_F7));
    a.exportResult = NewAction("actExport", "Export to CSV file...",
                               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    a.exportFileTypes = NewAction("actExportFileTypes", "Export File Types to CSV file...",
                                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    // Ctrl+Alt+C stays Copy Path's: of two equal shortcuts Qt fires neither.
    a.exportVisible = NewAction("actExportVisible", "Copy file and size info to clipboard");
    a.copyPath =
        NewAction("actCopyPath", "Copy Path", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
}

// Needs the actions from CreateActions. The object names given to the menus are looked up later by
// the constructor to insert further entries, so renaming one here means renaming it there too.
void TfrmPlenovaMain::CreateMenus() {
    const TWindowActions& a = FActions;
    QMenu* file = menuBar()->addMenu(Tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addActions({a.scan, a.selectFolder, a.selectCSV, a.selectMultiple});
    file->addSeparator();
    file->addActions({a.exportResult, a.exportFileTypes, a.exportVisible, a.exportTreemap});
    file->addSeparator();
    file->addAction(a.dumpMFT);
    file->addSeparator();
    file->addActions({a.newInstance, a.resetConfig});
    file->addSeparator();
    file->addAction(a.exit);

    QMenu* view = menuBar()->addMenu(Tr("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    view->addActions(a.displayUnits->actions());
    view->addSeparator();
    view->addActions({a.resetTreeExpansion, a.expandAll, a.selectParent, a.reselectChild});
    view->addSeparator();
    view->addActions({a.showFileTypes, a.showTreemap, a.zoom, a.unzoom});
    view->addSeparator();
    view->addActions({a.filterScanResults, a.applyFilter});

    QMenu* options = menuBar()->addMenu(Tr("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    options->addAction(a.autoScan);
    options->addSeparator();
    options->addActions({a.showAllocatedSize, a.showFreeSpace, a.showTreemapFilenames, a.colors});
}

// Also sets FVersion, whose text becomes the window title, so the page must be created before the
// title is set.
QWidget* TfrmPlenovaMain::CreateAboutPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsAbout"));
    auto* layout = new QVBoxLayout(page);
    FVersion = NewLabel(page, "lblVersion",
                        QStringLiteral("Plenova v") + QStringLiteral(PLENOVA_VERSION) + u' ' +
                            QSysInfo::currentCpuArchitecture(),
                        {});
    QFont big = FVersion->font();
    // Scales from the current font rather than a fixed size: a 10 point font gives 16 points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    FVersion->setFont(big);
    layout->addWidget(FVersion);
    layout->addWidget(NewLabel(page, "lblAboutText",
                               Tr("A disk-space analyser: scans folders, mounted file systems, "
                                  "NTFS volumes through their master file table, MFT dumps, "
                                  "CSV/TSV result files and the JSON exports of ncdu and gdu, "
                                  "and totals every folder.")));
    layout->addWidget(
        NewLabel(page, "lblConfigFile",
                 Tr("Configuration file:") + u' ' + QString::fromStdString(FStart.configPath)));
    layout->addWidget(
        NewLabel(page, "lblQtVersion", Tr("Qt version:") + u' ' + QString::fromLatin1(qVersion())));
    layout->addStretch(1);
    // Must follow the last label: it finds the labels already on the page, and one added
    // afterwards would neither wrap nor let its text be selected.
    for (QLabel* label : page->findChildren<QLabel*>()) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return page;
}

TFolderTreePanel& TfrmPlenovaMain::TreePanel() const {
    return FTreePage->Tree();
}

// Valid only once FTreePage exists; the constructor already uses it through ReadSettings.
TTreemapPanel& TfrmPlenovaMain::TreemapPanel() const {
    return FTreePage->Treemap();
}

QString TfrmPlenovaMain::StatusText() const {
    return FTop->Status();
}

QComboBox& TfrmPlenovaMain::TargetList() const {
    return FTop->Targets();
}

// The command line's targets, once, after the window is first shown. With
// --screenshot a start that scans nothing ends the run with a failure.
void TfrmPlenovaMain::RunStartupTarget() {
    // The order of the operands matters: the requests' call does the work and must run whether or
    // not a screenshot was asked for. With the test for an empty path first, an ordinary start
    // would return before its target was scanned.
    if (FRequests->RunStartupTarget() || FStart.screenshot.empty()) return;
    FRun.exitCode = 1;
    // Exit code and save flag are set before close(), which runs closeEvent at once and reads the
    // flag there.
    FRun.saveOnClose = false;
    close();
}

void TfrmPlenovaMain::TakeScreenshot() {
    const QString file = QString::fromStdString(FStart.screenshot);
    const bool written = grab().save(file, "PNG");
    if (!written) WriteLogLine("Cannot write the screenshot " + FStart.screenshot);
    // Status 0 needs three things together: the PNG was written, the start-up scan was done and a
    // folder tree is there. A written image with no tree still ends with 1.
    FRun.exitCode = written && FRequests->StartupScanned() && Tree() ? 0 : 1;
    FRun.saveOnClose = false;
    close();
}

void TfrmPlenovaMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events come again whenever the window is hidden and shown; the flag keeps the steps
    // below to the first one.
    if (FRun.startupRun) return;
    // The start-up target runs once, after the first show.
    FRun.startupRun = true;
    FRequests->UpdateDriveLabels();
    FMenusOption->ApplyAtFirstShow();
    FStartTimer.start();
    if (const std::string reason = FConfig.NotSavedReason(); !reason.empty())
        QTimer::singleShot(0, this, Guarded([this, reason] {
                               MessageDlg(this,
                                          Tr("Settings will not be saved:") + u' ' +
                                              QString::fromLocal8Bit(reason),
                                          TMsgDlgType::Warning);
                           }));
}

void TfrmPlenovaMain::closeEvent(QCloseEvent* event) {
    // A file being written is finished first: the window stays, says so,
    // and closes when the writing ends.
    if (FExports->Writing() || FTreePage->ImageExport().Writing() || FDump->Writing()) {
        FRun.closeWhenWritten = true;
        FExports->SetQuiet(true);
        FTop->SetStatus(Tr("Plenova closes once the file being written is complete..."));
        event->ignore();
        return;
    }
    // Set before the scan requests are stopped, so code that runs during the stop already sees a
    // window that is closing.
    FRun.closing = true;
    FRequests->Stop();
    // A close within 50 ms of the first show would otherwise leave the timer to start a scan for a
    // window already closed.
    FStartTimer.stop();
    // False after a screenshot run, which leaves the user's stored settings as they were.
    if (FRun.saveOnClose) SaveSettings();
    QMainWindow::closeEvent(event);
}

// Only a result file (CSV/TSV or a JSON export of ncdu or gdu) or a dump
// counts, and only the first one dropped; never what the window's own
// lists drag out.
void TfrmPlenovaMain::dragEnterEvent(QDragEnterEvent* event) {
    // The kind of file is not examined yet: a drag carrying any URL is welcomed here, and
    // dropEvent decides by name or content whether it can be read.
    if (event->mimeData()->hasUrls() && !IsOwnDrag(*event->mimeData()) && FTop->CanScan())
        event->acceptProposedAction();
}

void TfrmPlenovaMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // The empty test comes first because front() needs at least one element. Scanning is asked
    // again since a scan may have begun between the drag's entry and the drop.
    if (urls.isEmpty() || IsOwnDrag(*event->mimeData()) || FDocument->Scanning() ||
        !urls.front().isLocalFile())
        return;
    const QString file = urls.front().toLocalFile();
    // Used for comparing suffixes only; the path passed on keeps its case, which matters on
    // case-sensitive file systems.
    const QString lower = file.toLower();
    TTargetKind kind;
    // "Disk.MFT" becomes a dump and "list.TSV" a result file. Other names are put to
    // IsNcduExportSource, and a match shares the kind of the CSV files. A first file that fits
    // none of these ends the drop, even if a later one would fit.
    if (lower.endsWith(QStringLiteral(".mft")))
        kind = DT_MFTFILE;
    else if (lower.endsWith(QStringLiteral(".csv")) || lower.endsWith(QStringLiteral(".tsv")) ||
             IsNcduExportSource(file.toStdString()))
        kind = DT_CSVFILE;
    else
        return;
    // Accepted only once the kind is known, so the early returns above do not report the drop as
    // taken.
    event->acceptProposedAction();
    FRequests->ScanDropped(file.toStdString(), kind);
}

}  // namespace plenova
