#include "gui/main_window.h"

#include <cfenv>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QSysInfo>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/elevation.h"
#include "app/portable_devices.h"
#include "engine/diagnostic_log.h"
#include "engine/ncdu_format.h"
#include "gui/detached_process.h"
#include "gui/file_list_model.h"
#include "gui/file_list_view.h"
#include "gui/file_type_list.h"
#include "gui/file_type_model.h"
#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_view.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/history_combo.h"
#include "gui/message_dialog.h"
#include "gui/select_multiple_dialog.h"
#include "gui/status_strip.h"
#include "gui/tree_view_sync.h"
#include "gui/treemap_widget.h"
#include "views/view_source.h"

#ifndef PLENOVA_VERSION
#define PLENOVA_VERSION "0"
#endif

namespace plenova {

namespace {

// A label's text is what a screen reader speaks; meaning, when given, is
// its description ("Space Free" for a label that shows "78.9 GB").
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text,
                 const QString& meaning = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    if (!meaning.isEmpty()) label->setAccessibleDescription(meaning);
    return label;
}

}  // namespace

TfrmPlenovaMain::TfrmPlenovaMain(TWindowStart start, TConfiguration& config, QWidget* parent)
    : QMainWindow(parent), FStart(std::move(start)), FConfig(config) {
    WriteLogLine("FormCreate");
    setObjectName(QStringLiteral("frmPlenovaMain"));
    setAcceptDrops(true);
    EnablePortableDevices();
    WriteLogLine("Disable FP Exceptions");
    // Floating-point faults give infinities and NaNs instead of signals.
    std::fenv_t environment;
    std::feholdexcept(&environment);
    FFormat.locale = QLocale::system();
    FFormat.translate = [](const QString& text) { return TrText(text); };
    ReadSettings();
    FConfig.LoadTreemapColours(FColours);
    CreateActions();
    CreateMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(CreateTopPanel());
    layout->addWidget(CreateFilterPanel());
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(Tr("Pages"));
    PageControl1->addTab(CreateTreePage(), Tr("Tree View"));
    PageControl1->addTab(CreateFileViewPage(), Tr("File View"));
    PageControl1->addTab(CreateAboutPage(), Tr("About"));
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);
    FSelectMultiple = new TfrmSelectMultiple(FConfig, this);
    ConnectTree();
    ConnectFileList();
    ConnectFileTypes();
    ConnectFilterPanel();
    ConnectTreemap();
    connect(&FFilterJob, &TBackgroundJob::Finished, this,
            Guarded([this](const QString& error) { OnFilterApplied(error); }));
    connect(&FExportJob, &TBackgroundJob::Finished, this,
            Guarded([this](const QString& error) { OnExportFinished(error); }));
    connect(&FImageJob, &TBackgroundJob::Finished, this,
            Guarded([this](const QString& error) { OnTreemapImageSaved(error); }));
    WriteLogLine("Setup Theme");
    setWindowTitle(lblVersion->text());
    WriteLogLine("Get Drives");
    RefreshTargetList();
    ApplyRestoredState();

    timStartActivate.setSingleShot(true);
    timStartActivate.setInterval(50);
    connect(&timStartActivate, &QTimer::timeout, this, Guarded([this] { RunStartupTarget(); }));
    connect(&FScan, &TScanController::Progress, this,
            Guarded([this](const TOverallProgress& p) { ShowScanProgress(p); }));
    connect(&FScan, &TScanController::Finishing, this, [this] {
        pbProgress->setValue(100);
        lblStatus->setText(Tr("Loading tree..."));
        btnCancel->setEnabled(false);
    });
    connect(&FScan, &TScanController::Finished, this, Guarded([this] { OnScanFinished(); }));
    timFass.setSingleShot(true);
    timFass.setInterval(25);
    FIcons.SetLookupWanted([this] { timFass.start(); });
    connect(&timFass, &QTimer::timeout, this, Guarded([this] {
        if (FIcons.ResolvePending()) RefreshViews();
    }));
    FDumpPoll.setInterval(100);
    connect(&FDumpPoll, &QTimer::timeout, this, Guarded([this] { PollDump(); }));
}

TfrmPlenovaMain::~TfrmPlenovaMain() {
    FClosing = true;
    FScan.Cancel();
    if (FDumpThread.joinable()) FDumpThread.join();
    // Jobs still reading the result end before it goes.
    FFileCancel = true;
    FFileJob.Wait();
    FFilterJob.Wait();
    FExportJob.Wait();
    FImageJob.Wait();
    FTreemapJob.Wait();
    // The models let go of the tree and the list before the stores go.
    FTreeModel->SetTree(nullptr);
    FFileModel->SetList(nullptr);
    FResult.reset();
}

void TfrmPlenovaMain::ReadSettings() {
    const TIniFile& ini = FConfig.Ini();
    FFontHeight = ini.ReadInteger(kMainSection, "fontheight4", 12);
    const bool gradientBefore = FGradientEnabled;
    FGradientEnabled = FConfig.GradientEnabled();
    FFullScanNTFSIfPossible = FConfig.FullScanNTFSIfPossible();
    FFileNodeMinGroupSize = FConfig.FileNodeMinGroupSize();
    FShowMaxModifiedDate = FConfig.ShowMaxModifiedDate();
    FMonitorFileSystemForChanges = FConfig.MonitorFileSystemForChanges();
    FFormat.TreeDecimals = FConfig.DecimalPlaces();
    // Flat or shaded tiles: a drawn treemap is drawn again.
    if (FGradientEnabled != gradientBefore && pbTreemap && pbTreemap->HasDrawing())
        RedrawTreemap(false, true);
}

QAction* TfrmPlenovaMain::NewAction(const char* name, const char* caption,
                                    const QKeySequence& key) {
    auto* action = new QAction(Tr(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) action->setShortcut(key);
    // Shortcuts work anywhere in the window, menus or not.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
}

QAction* TfrmPlenovaMain::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void TfrmPlenovaMain::CreateActions() {
    QAction* scan = NewAction("actScan", "Scan", QKeySequence(Qt::Key_F5));
    scan->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_F5)});
    connect(scan, &QAction::triggered, this,
            Guarded([this] { actScanExecute(TInitiator::ScanCommand); }));
    const struct {
        const char* name;
        const char* caption;
        QKeySequence key;
        TTargetKind kind;
    } selects[] = {
        {"actSelectFolder", "Select Folder...", QKeySequence(Qt::Key_F3), DT_FOLDER},
        {"actSelectCSV", "Select CSV file...", QKeySequence(Qt::SHIFT | Qt::Key_F3), DT_CSVFILE},
        {"actSelectMultiple", "Select Multiple...", QKeySequence(Qt::ALT | Qt::Key_F3),
         DT_MULTIPLE},
        {"actSelectMFT", "Select MFT", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F3), DT_MFTFILE},
    };
    for (const auto& s : selects) {
        const TTargetKind kind = s.kind;
        connect(NewAction(s.name, s.caption, s.key), &QAction::triggered, this,
                Guarded([this, kind] { SelectCommandEntry(kind); }));
    }
    connect(NewAction("actDumpMFT", "Dump MFT File"), &QAction::triggered, this,
            Guarded([this] { actDumpMFTExecute(); }));
    connect(NewAction("actResetConfig", "Reset Configuration to default values"),
            &QAction::triggered, this, Guarded([this] { actResetConfigExecute(); }));
    connect(NewAction("actNewInstance", "New Instance", QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this,
            Guarded([] { StartDetached(QString::fromStdString(SelfExecutable()), {}); }));
    connect(NewAction("actExit", "Exit"), &QAction::triggered, this, &QWidget::close);
    QAction* showTypes = NewAction("actShowFileTypes", "Show File Types", QKeySequence(Qt::Key_F8));
    showTypes->setCheckable(true);
    showTypes->setChecked(true);
    const struct {
        const char* name;
        const char* caption;
        QKeySequence key;
        bool checked;
    } treemapOptions[] = {
        {"actShowTreemap", "Show Treemap", QKeySequence(Qt::Key_F9), true},
        {"actShowAllocatedSize", "Show Allocated Size on Treemap", {}, true},
        {"actShowFreeSpace", "Show Free Space on Treemap", {}, false},
        {"actShowTreemapFilenames", "Show Folder and File Names on Treemap",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), true},
    };
    for (const auto& o : treemapOptions) {
        QAction* option = NewAction(o.name, o.caption, o.key);
        option->setCheckable(true);
        option->setChecked(o.checked);
    }
    connect(NewAction("actExportTreemap", "Save Treemap Image as .png file",
                      QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, Guarded([this] { actExportTreemapExecute(); }));
    connect(NewAction("actColors", "Colors..."), &QAction::triggered, this,
            Guarded([this] { actColorsExecute(); }));
    NewAction("actZoom", "Zoom Treemap", QKeySequence(Qt::Key_F10))
        ->setShortcuts(
            {QKeySequence(Qt::Key_F10), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)});
    NewAction("actUnzoom", "Unzoom Treemap", QKeySequence(Qt::Key_F11))
        ->setShortcuts(
            {QKeySequence(Qt::Key_F11), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)});
    Action("actUnzoom")->setEnabled(false);
    QAction* filterPanel = NewAction("actFilterScanResults", "Filter Scan Results",
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    filterPanel->setCheckable(true);
    connect(NewAction("actApplyFilter", "Apply Filter", QKeySequence(Qt::SHIFT | Qt::Key_F5)),
            &QAction::triggered, this, Guarded([this] { actApplyFilterExecute(); }));
    QAction* autoScan = NewAction("actAutoScan", "Auto scan after making selection");
    autoScan->setCheckable(true);
    autoScan->setChecked(true);

    FDisplayUnits = new QActionGroup(this);
    const std::pair<const char*, const char*> units[] = {
        {"actDisplayDynamic", "Display Dynamic values"}, {"actDisplayBytes", "Display Byte values"},
        {"actDisplayKB", "Display KB values"},           {"actDisplayMB", "Display MB values"},
        {"actDisplayGB", "Display GB values"},           {"actDisplayTB", "Display TB values"}};
    for (size_t i = 0; i < std::size(units); ++i) {
        QAction* unit = NewAction(units[i].first, units[i].second);
        unit->setCheckable(true);
        unit->setChecked(i == 0);
        FDisplayUnits->addAction(unit);
        const auto value = static_cast<TSizeUnit>(i);
        connect(unit, &QAction::triggered, this, Guarded([this, value] { SetDisplayUnit(value); }));
    }
    connect(NewAction("actResetTreeExpansion", "Reset tree expansion", QKeySequence(Qt::Key_F4)),
            &QAction::triggered, this, Guarded([this] { actResetTreeExpansionExecute(); }));
    connect(NewAction("actExpandAll", "Expand All", QKeySequence(Qt::SHIFT | Qt::Key_F4)),
            &QAction::triggered, this, Guarded([this] { actExpandAllExecute(); }));
    connect(NewAction("actSelectParent", "Select Parent", QKeySequence(Qt::Key_F6)),
            &QAction::triggered, this, Guarded([this] { actSelectParentExecute(); }));
    connect(NewAction("actReselectChild", "Reselect Child", QKeySequence(Qt::Key_F7)),
            &QAction::triggered, this, Guarded([this] { actReselectChildExecute(); }));
    connect(NewAction("actExport", "Export to CSV file...",
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)),
            &QAction::triggered, this, Guarded([this] { actExportExecute(); }));
    connect(NewAction("actExportFileTypes", "Export File Types to CSV file...",
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)),
            &QAction::triggered, this, Guarded([this] { actExportFileTypesExecute(); }));
    // Ctrl+Alt+C stays Copy Path's: of two equal shortcuts Qt fires neither.
    connect(NewAction("actExportVisible", "Copy file and size info to clipboard"),
            &QAction::triggered, this, Guarded([this] { actExportVisibleExecute(); }));
    connect(NewAction("actCopyPath", "Copy Path", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)),
            &QAction::triggered, this, Guarded([this] {
                QStringList paths;
                if (Tree())
                    for (TNodeId id : Tree()->Nodes().SelectedNodes())
                        paths << ToQString(Tree()->FullPath(id));
                if (!paths.isEmpty()) QApplication::clipboard()->setText(paths.join(u'\n'));
            }));
}

void TfrmPlenovaMain::CreateMenus() {
    QMenu* file = menuBar()->addMenu(Tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    for (const char* name : {"actScan", "actSelectFolder", "actSelectCSV", "actSelectMultiple"})
        file->addAction(Action(name));
    file->addSeparator();
    for (const char* name :
         {"actExport", "actExportFileTypes", "actExportVisible", "actExportTreemap"})
        file->addAction(Action(name));
    file->addSeparator();
    file->addAction(Action("actDumpMFT"));
    file->addSeparator();
    file->addAction(Action("actNewInstance"));
    file->addAction(Action("actResetConfig"));
    file->addSeparator();
    file->addAction(Action("actExit"));

    QMenu* view = menuBar()->addMenu(Tr("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    for (QAction* unit : FDisplayUnits->actions())
        view->addAction(unit);
    view->addSeparator();
    for (const char* name :
         {"actResetTreeExpansion", "actExpandAll", "actSelectParent", "actReselectChild"})
        view->addAction(Action(name));
    view->addSeparator();
    view->addAction(Action("actShowFileTypes"));
    view->addAction(Action("actShowTreemap"));
    view->addAction(Action("actZoom"));
    view->addAction(Action("actUnzoom"));
    view->addSeparator();
    view->addAction(Action("actFilterScanResults"));
    view->addAction(Action("actApplyFilter"));

    QMenu* options = menuBar()->addMenu(Tr("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    options->addAction(Action("actAutoScan"));
    options->addSeparator();
    for (const char* name : {"actShowAllocatedSize", "actShowFreeSpace", "actShowTreemapFilenames"})
        options->addAction(Action(name));
    options->addAction(Action("actColors"));
}

QWidget* TfrmPlenovaMain::CreateTopPanel() {
    panTop = new QWidget(this);
    panTop->setObjectName(QStringLiteral("panTop"));
    auto* grid = new QGridLayout(panTop);
    grid->setContentsMargins(0, 0, 0, 0);
    cbDrive = new QComboBox(panTop);
    cbDrive->setObjectName(QStringLiteral("cbDrive"));
    cbDrive->setAccessibleName(Tr("Scan target"));
    cbDrive->setMaxVisibleItems(26);
    cbDrive->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbDrive->setMinimumContentsLength(28);
    connect(cbDrive, qOverload<int>(&QComboBox::activated), this,
            Guarded([this](int index) { OnTargetPicked(index); }));
    btnScan = new QPushButton(Tr("Scan"), panTop);
    btnScan->setObjectName(QStringLiteral("btnScan"));
    btnScan->setAccessibleName(Tr("Scan"));
    connect(btnScan, &QPushButton::clicked, this,
            Guarded([this] { actScanExecute(TInitiator::ScanButton); }));
    btnCancel = new QPushButton(Tr("Cancel"), panTop);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAccessibleName(Tr("Cancel"));
    btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    btnCancel->hide();
    // Cancel stops what runs: a scan, or a duplicate pass.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        FScan.Cancel();
        FFileCancel = true;
    });
    pbProgress = new QProgressBar(panTop);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setAccessibleName(Tr("Scan progress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    lblStatus = NewLabel(panTop, "lblStatus", {}, Tr("Status"));

    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(cbDrive, 2);
    scanRow->addWidget(btnScan);
    scanRow->addWidget(btnCancel);
    scanRow->addWidget(pbProgress, 1);
    grid->addLayout(scanRow, 0, 0, 1, 8);

    // Each caption comes before its value, as a screen reader reads them.
    const QString na = Tr("n/a");
    int column = 0;
    auto pair = [&](const char* caption, const char* name, QLabel*& value,
                    const char* extraName = nullptr, QLabel** extra = nullptr) {
        const QString meaning = Tr(caption).chopped(1);
        grid->addWidget(NewLabel(panTop, "", Tr(caption)), 1, column++);
        value = NewLabel(panTop, name, na, meaning);
        auto* box = new QHBoxLayout;
        box->addWidget(value);
        if (extra) {
            *extra = NewLabel(panTop, extraName, na, meaning + QStringLiteral(" %"));
            box->addWidget(*extra);
        }
        box->addStretch(1);
        grid->addLayout(box, 1, column++);
    };
    pair("Total Space:", "lblTotalSpace", lblTotalSpace);
    pair("Space Used:", "lblSpaceUsed", lblSpaceUsed, "lblSpaceUsedPerc", &lblSpaceUsedPerc);
    pair("Space Free:", "lblSpaceFree", lblSpaceFree, "lblSpaceFreePerc", &lblSpaceFreePerc);
    pair("Reserved Space:", "lblReservedSpace", lblReservedSpace);
    lblDrive = NewLabel(panTop, "lblDrive", na, Tr("Target"));
    lblDriveSerial = NewLabel(panTop, "lblDriveSerial", na, Tr("Scanned"));
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(lblDrive);
    targetRow->addWidget(lblDriveSerial, 1);
    targetRow->addWidget(lblStatus, 1);
    grid->addLayout(targetRow, 2, 0, 1, 8);
    return panTop;
}

QWidget* TfrmPlenovaMain::CreateTreePage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsTreeView"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    splTreemap = new QSplitter(Qt::Vertical, page);
    splTreemap->setObjectName(QStringLiteral("splTreemap"));
    splExt = new QSplitter(Qt::Horizontal, splTreemap);
    splExt->setObjectName(QStringLiteral("splExt"));
    vst = new TFolderTreeView(splExt);
    FTreeModel = new TFolderTreeModel(FFormat, FIcons, this);
    FTreeDelegate = new TFolderTreeDelegate(*FTreeModel, this);
    vst->SetFolderModel(FTreeModel, FTreeDelegate);
    FTreeSync = new TTreeViewSync(*vst, *FTreeModel, this);
    splExt->addWidget(vst);
    splExt->addWidget(CreateFileTypeList(splExt));
    splExt->setStretchFactor(0, 1);
    splExt->setStretchFactor(1, 0);
    splTreemap->addWidget(splExt);
    splTreemap->addWidget(CreateTreemapPanel(splTreemap));
    splTreemap->setStretchFactor(0, 1);
    splTreemap->setStretchFactor(1, 0);
    splTreemap->setChildrenCollapsible(false);
    layout->addWidget(splTreemap, 1);
    sbTree = new TStatusStrip(QStringLiteral("sbTree"),
                              {Tr("Selected files"), Tr("Path under the mouse")}, page);
    sbTree->SetPanelWidths({ScaledPixels(this, 450)});
    layout->addWidget(sbTree);
    return page;
}

QWidget* TfrmPlenovaMain::CreateAboutPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsAbout"));
    auto* layout = new QVBoxLayout(page);
    lblVersion = NewLabel(page, "lblVersion",
                          QStringLiteral("Plenova v") + QStringLiteral(PLENOVA_VERSION) + u' ' +
                              QSysInfo::currentCpuArchitecture(),
                          {});
    QFont big = lblVersion->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblVersion->setFont(big);
    layout->addWidget(lblVersion);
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
    for (QLabel* label : page->findChildren<QLabel*>()) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return page;
}

void TfrmPlenovaMain::SetDisplayUnit(TSizeUnit unit) {
    FFormat.unit = unit;
    RefreshViews();
    UpdateDriveLabels();
    UpdateTreeSelectionTotals();
}

void TfrmPlenovaMain::RefreshViews() {
    FTreeModel->RefreshCells();
    vst->viewport()->update();
    if (!FFileJob.Running()) FFileModel->RefreshCells();
    vstFiles->viewport()->update();
    FTypeModel->RefreshCells();
    vstExt->viewport()->update();
}

void TfrmPlenovaMain::StartFolderMonitoring() {
    // Live change tracking watches the scanned sources here once it exists;
    // until then a result stays as it was scanned.
}

void TfrmPlenovaMain::StopFolderMonitoring() {}

QString TfrmPlenovaMain::StatusText() const {
    return lblStatus->text();
}

QString TfrmPlenovaMain::TreeStatusText(int panel) const {
    return sbTree->PanelText(panel);
}

TFolderTree* TfrmPlenovaMain::Tree() const {
    return FResult && FBusy != TBusy::Filtering ? FResult->Tree.get() : nullptr;
}

void TfrmPlenovaMain::ShowItemContextMenu(QAbstractItemView* view, const QPoint& pos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmItems"));
    menu.addAction(Action("actCopyPath"));
    menu.addAction(Action("actExportVisible"));
    menu.addAction(Action("actExport"));
    menu.addSeparator();
    for (const char* name :
         {"actSelectParent", "actReselectChild", "actExpandAll", "actResetTreeExpansion"})
        menu.addAction(Action(name));
    menu.exec(view->viewport()->mapToGlobal(pos));
}

void TfrmPlenovaMain::OpenPath(const TNTFS_FILES* store, const std::u16string& path) {
    if (!store || !FEnableDoubleClickOpen || !HasLocalPaths(*store)) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
}

void TfrmPlenovaMain::ShowListContextMenu(QAbstractItemView* view, const QPoint& pos) {
    const QModelIndex index = view->indexAt(pos);
    QItemSelectionModel* selection = view->selectionModel();
    if (index.isValid() && !selection->isSelected(index))
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (index.isValid()) selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    ShowItemContextMenu(view, pos);
}

void TfrmPlenovaMain::SaveHistories() {
    FState.searchHistory = cbFileSearch->History();
    FState.includeHistory = cbFilterInclude->History();
    FState.excludeHistory = cbFilterExclude->History();
    FConfig.SaveHistories(FState.searchHistory, FState.includeHistory, FState.excludeHistory);
    FlushConfiguration();
}

void TfrmPlenovaMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The start-up target runs once, after the first show.
    if (!FStartupRun) {
        FStartupRun = true;
        UpdateDriveLabels();
        timStartActivate.start();
        if (const std::string reason = FConfig.NotSavedReason(); !reason.empty())
            QTimer::singleShot(0, this, Guarded([this, reason] {
                                   MessageDlg(this,
                                              Tr("Settings will not be saved:") + u' ' +
                                                  QString::fromLocal8Bit(reason),
                                              TMsgDlgType::Warning);
                               }));
    }
}

void TfrmPlenovaMain::closeEvent(QCloseEvent* event) {
    // A file being written is finished first: the window stays, says so,
    // and closes when the writing ends.
    if (FExportJob.Running() || FImageJob.Running() || FDumpThread.joinable()) {
        FCloseWhenWritten = true;
        lblStatus->setText(Tr("Plenova closes once the file being written is complete..."));
        event->ignore();
        return;
    }
    FClosing = true;
    FScan.Cancel();
    timStartActivate.stop();
    if (FSaveOnClose) SaveSettings();
    QMainWindow::closeEvent(event);
}

// Only a result file (CSV/TSV or a JSON export of ncdu or gdu) or a dump
// counts, and only the first one dropped.
void TfrmPlenovaMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && btnScan->isVisible() && btnScan->isEnabled())
        event->acceptProposedAction();
}

void TfrmPlenovaMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || FScanInProgress || !urls.front().isLocalFile()) return;
    const QString file = urls.front().toLocalFile();
    const QString lower = file.toLower();
    TTargetKind kind;
    if (lower.endsWith(QStringLiteral(".mft")))
        kind = DT_MFTFILE;
    else if (lower.endsWith(QStringLiteral(".csv")) || lower.endsWith(QStringLiteral(".tsv")) ||
             IsNcduExportSource(file.toStdString()))
        kind = DT_CSVFILE;
    else
        return;
    event->acceptProposedAction();
    FDragDropFilename = file.toStdString();
    cbDrive->setCurrentIndex(EntryOfKind(kind));
    QTimer::singleShot(10, this, Guarded([this] { actScanExecute(TInitiator::Drop); }));
}

void TfrmPlenovaMain::TakeScreenshot() {
    const QString file = QString::fromStdString(FStart.screenshot);
    const bool written = grab().save(file, "PNG");
    if (!written) WriteLogLine("Cannot write the screenshot " + FStart.screenshot);
    FExitCode = written && FStartupScanned && FResult && Tree() ? 0 : 1;
    FSaveOnClose = false;
    close();
}

}  // namespace plenova
