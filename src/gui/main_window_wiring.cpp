// The panels wired to each other and to the window's actions, the window
// following the document's mode, and the one place that sets which actions
// are enabled.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QTabWidget>

#include "app/elevation.h"

#include "engine/diagnostic_log.h"
#include "gui/detached_process.h"
#include "gui/dump_command.h"
#include "gui/elevation_panel.h"
#include "gui/export_commands.h"
#include "gui/file_list_view.h"
#include "gui/file_type_list.h"
#include "gui/file_type_model.h"
#include "gui/file_types_panel.h"
#include "gui/file_view_panel.h"
#include "gui/filter_panel.h"
#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/item_commands.h"
#include "gui/main_window.h"
#include "gui/target_list.h"
#include "gui/top_panel.h"
#include "gui/tree_page.h"
#include "gui/treemap_image_export.h"
#include "gui/treemap_panel.h"
#include "gui/treemap_pointer.h"

namespace plenova {

// Qt does not drop duplicate connections here, so a second call would make each slot run twice per
// signal. Slots of one signal run in the order they are connected.
void TfrmPlenovaMain::ConnectPanels() {
    const TWindowActions& a = FActions;
    connect(FTop, &TTopPanel::ScanClicked, this,
            Guarded([this] { FRequests->Execute(TScanRequests::TInitiator::ScanButton); }));
    // Cancel stops what runs: a scan, or a duplicate pass.
    connect(FTop, &TTopPanel::CancelClicked, this, [this] {
        // Both are told to cancel without asking which of them runs, as the one button serves
        // both.
        FRequests->Cancel();
        FFileView->Cancel();
    });
    connect(a.scan, &QAction::triggered, this,
            Guarded([this] { FRequests->Execute(TScanRequests::TInitiator::ScanCommand); }));
    const std::pair<QAction*, TTargetKind> selects[] = {{a.selectFolder, DT_FOLDER},
                                                        {a.selectCSV, DT_CSVFILE},
                                                        {a.selectMultiple, DT_MULTIPLE},
                                                        {a.selectMFT, DT_MFTFILE}};
    // The lambda outlives the loop, so it keeps its own copy of kind; the form kind = kind is
    // needed because C++17 does not let a lambda capture a structured binding by its plain name.
    for (const auto& [action, kind] : selects)
        connect(action, &QAction::triggered, this,
                Guarded([this, kind = kind] { FRequests->SelectCommand(kind); }));
    connect(a.resetConfig, &QAction::triggered, this, Guarded([this] { ResetConfiguration(); }));
    connect(a.newInstance, &QAction::triggered, this,
            Guarded([] { StartDetached(QString::fromStdString(SelfExecutable()), {}); }));
    // Leaving through close() runs the window's close event, the same way as its title bar button.
    connect(a.exit, &QAction::triggered, this, &QWidget::close);
    // An action's position in the group is cast straight to TSizeUnit, so the group's order must
    // match the enumerators: the third action, i = 2, sets the unit whose value is 2. Reordering
    // either one alone changes what the menu selects.
    const QList<QAction*> units = a.displayUnits->actions();
    for (int i = 0; i < units.size(); ++i)
        connect(units[i], &QAction::triggered, this,
                Guarded([this, i] { SetDisplayUnit(static_cast<TSizeUnit>(i)); }));
    // The signal comes only when the current page changes, so the page shown before this
    // connection is not reported. Leaving the file view passes false, which tells it that it is no
    // longer in front.
    connect(FPages, &QTabWidget::currentChanged, this,
            Guarded([this](int page) { FFileView->SetActive(FPages->widget(page) == FFileView); }));
    connect(FTargets, &TTargetList::DrivesChanged, this, [this](const QStringList& drives) {
        TreePanel().Model().SetDrives(drives);
        TreemapPanel().SetDrives(drives);
    });
    // Every request restarts the single-shot timer, so a burst is resolved once, 25 ms after its
    // last request: requests at 0, 10 and 20 ms lead to one lookup at 45 ms. The views are
    // refreshed only when ResolvePending returns true.
    FIcons.SetLookupWanted([this] { FLookupTimer.start(); });
    FLookupTimer.setSingleShot(true);
    FLookupTimer.setInterval(25);
    connect(&FLookupTimer, &QTimer::timeout, this, Guarded([this] {
        if (FIcons.ResolvePending()) RefreshViews();
    }));
    TTreemapPanel& treemap = TreemapPanel();
    connect(&treemap, &TTreemapPanel::ZoomChanged, this, [this] { UpdateActions(); });
    connect(&treemap, &TTreemapPanel::Progress, FTop, &TTopPanel::SetProgress);
    // The click comes in screen coordinates and is mapped into the tree's viewport, since the menu
    // is opened for the tree view although the pointer is on the treemap. The mapped point may lie
    // outside that viewport: with its corner at (100, 200), a click at (90, 250) becomes (-10,
    // 50).
    connect(&treemap.Pointer(), &TTreemapPointer::ItemMenuRequested, this,
            Guarded([this](QPoint global) {
                FItems->ShowMenu(&TreePanel().View(),
                                 TreePanel().View().viewport()->mapFromGlobal(global), true);
            }));
    connect(&treemap, &TTreemapPanel::ColoursChanged, this,
            Guarded([this] { FlushConfiguration(); }));
    connect(&TreePanel(), &TFolderTreePanel::NavigationChanged, this, [this] { UpdateActions(); });
    connect(&TreePanel(), &TFolderTreePanel::Notice, FTop, &TTopPanel::SetStatus);
    connect(&FTreePage->Types(), &TFileTypesPanel::TypesNamed, this, [this] { RefreshViews(); });
    ConnectLists();
    connect(FFileView, &TFileViewPanel::LoadingChanged, this, [this] { UpdateActions(); });
    // The old status is read before the new one overwrites it. Starts and ends must come in pairs,
    // because a second start would save the pass's own text as the one to restore. HoldStill keeps
    // its text in another field, so the two do not overwrite each other's.
    connect(FFileView, &TFileViewPanel::PassStarted, this, [this](const QString& status) {
        FPassStatus = FTop->Status();
        FTop->SetStatus(status);
        FTop->ShowPass(true);
    });
    connect(FFileView, &TFileViewPanel::PassProgress, FTop, &TTopPanel::SetProgress);
    connect(FFileView, &TFileViewPanel::PassEnded, this, [this] {
        FTop->SetStatus(FPassStatus);
        FTop->ShowPass(false);
    });
    connect(FFileView, &TFileViewPanel::HistoryChanged, this, Guarded([this] { SaveHistories(); }));
    connect(FFilter, &TFilterPanel::HistoryChanged, this, Guarded([this] { SaveHistories(); }));
    connect(FRequests, &TScanRequests::CaptionChanged, this, &QWidget::setWindowTitle);
    // A relaunch takes two steps: the request makes FElevation restart the program, and this
    // window closes only once Relaunched is emitted. Without that signal it stays open.
    connect(FRequests, &TScanRequests::RelaunchRequested, FElevation, &TElevationPanel::Restart);
    connect(FElevation, &TElevationPanel::Relaunched, this, &QWidget::close);
    connect(FElevation, &TElevationPanel::OptionToggled, this, [this] { SaveSettings(); });
    // The signal's drive list is ignored, as TargetsChanged takes the entries read from FTargets.
    // With FElevation as the context object, the connection ends when that panel is destroyed.
    connect(FTargets, &TTargetList::DrivesChanged, FElevation,
            [this] { FElevation->TargetsChanged(FTargets->Entries()); });
    connect(FRequests, &TScanRequests::SettingsChanged, this,
            Guarded([this] { FlushConfiguration(); }));
    // The 100 ms outlast the 25 ms of FLookupTimer: a lookup last asked for 60 ms after the result
    // is shown runs at about 85 ms, before the picture is taken.
    connect(FRequests, &TScanRequests::ResultShown, this, [this] {
        // The screenshot waits for the type lookups.
        if (!FStart.screenshot.empty() && FRequests->StartupScanned())
            QTimer::singleShot(100, this, [this] { TakeScreenshot(); });
    });
    connect(FExports, &TExportCommands::Written, this, [this] { CloseWhenWritten(); });
    connect(FDump, &TDumpCommand::Written, this, [this] { CloseWhenWritten(); });
    connect(&FTreePage->ImageExport(), &TTreemapImageExport::Written, this,
            [this] { CloseWhenWritten(); });
    connect(&FTreePage->ImageExport(), &TTreemapImageExport::Notice, FTop, &TTopPanel::SetStatus);
}

// The lists (the folder tree, the file list): a double click opens, a
// right-click opens the item menu, Ctrl + wheel sets every list's font.
void TfrmPlenovaMain::ConnectLists() {
    // A generic lambda, because the two panels are different classes that only share signal names;
    // TPanel is the class behind the pointer, needed to name its signals. A panel added here must
    // declare all three.
    auto connectList = [this](auto* panel, QAbstractItemView* view) {
        using TPanel = std::remove_pointer_t<decltype(panel)>;
        connect(panel, &TPanel::OpenRequested, FItems, &TItemCommands::Open);
        connect(panel, &TPanel::ContextMenuRequested, this,
                Guarded([this, view](QPoint pos) { FItems->ShowMenuAt(view, pos); }));
        connect(panel, &TPanel::FontHeightRequested, this,
                Guarded([this](int height) { SetFontHeight(height); }));
    };
    connectList(&TreePanel(), &TreePanel().View());
    // The tree first: Copy Path takes its selection when no list asks.
    FItems->AttachTo(
        &TreePanel().View(),
        [this](bool withSourceRoots) {
            // The tree is asked for at each call and not captured, since a new result or filter
            // replaces it. It is null without a result and while a filter runs, which gives an
            // empty selection.
            TFolderTree* tree = FDocument->Tree();
            return tree ? SelectedLocalItems(*tree, withSourceRoots) : std::vector<TSelectedItem>{};
        },
        [this] {
            const TFolderTree* tree = FDocument->Tree();
            return tree ? SelectedPaths(*tree) : QStringList();
        });
    // The flag for source roots is ignored here: a selection from the file list is collected from
    // the list alone.
    FItems->AttachTo(
        &FFileView->View(),
        [this](bool) {
            const TFileList* list = FFileView->ShownList();
            return list ? SelectedLocalItems(*list) : std::vector<TSelectedItem>{};
        },
        [this] {
            const TFileList* list = FFileView->ShownList();
            return list ? SelectedPaths(*list) : QStringList();
        });
    connect(&FItems->Removal(), &TItemRemoval::StatusText, this,
            [this](const QString& text) { FTop->SetStatus(text); });
    connectList(FFileView, &FFileView->View());
}

void TfrmPlenovaMain::ConnectDocument() {
    connect(FDocument, &TResultDocument::ModeChanged, this,
            [this](TWindowMode mode) { OnModeChanged(mode); });
    // Live results (TLiveResults) watch and stop with the document's own
    // changes; the header's figures follow what the disk did.
    connect(FDocument, &TResultDocument::Changed, this, [this] { UpdateActions(); });
    // One loop can hold both signals because their signatures are the same. The error text is
    // dropped, so the labels are updated after a failed job too.
    for (auto changed : {&TResultDocument::DiskChangesApplied, &TResultDocument::ItemsRemoved})
        connect(FDocument, changed, this, [this] { FRequests->UpdateDriveLabels(); });
    connect(FDocument, &TResultDocument::SelectionChanged, this, [this] { UpdateActions(); });
}

// The window follows what runs: a scan shows Cancel and its progress; a
// filter, an export and a drawing on the worker hold the views still with
// the reason in the status line; a dump holds the top panel.
void TfrmPlenovaMain::OnModeChanged(TWindowMode mode) {
    // The signal carries only the new mode, while undoing a busy state depends on the one being
    // left, so the window keeps its own copy.
    const TWindowMode before = std::exchange(FMode, mode);
    const auto holds = [](TWindowMode m) {
        return m == TWindowMode::Exporting || m == TWindowMode::Drawing;
    };
    // HoldStill is called only when the hold begins or ends, which keeps its cursor and saved
    // status balanced. Idle to Exporting calls it with true, Exporting to Idle with false; on
    // release the text passed is not used.
    if (holds(before) != holds(mode))
        HoldStill(holds(mode), mode == TWindowMode::Drawing
                                   ? Tr("Show Treemap") + QStringLiteral("...")
                                   : Tr("Exporting..."));
    switch (mode) {
        case TWindowMode::Scanning:
            FTop->ShowScanning(true);
            break;
        case TWindowMode::Finishing:
            FTop->SetProgress(100);
            FTop->SetStatus(Tr("Loading tree..."));
            FTop->EnableCancel(false);
            break;
        case TWindowMode::Filtering:
            // The Idle case tests the same flag, so the cursor is restored only if it was set
            // here. This relies on the document setting its job before entering Filtering and
            // resetting it only after ModeChanged for Idle has been delivered; a queued connection
            // would break the pairing.
            if (FDocument->ApplyingDiskChanges()) break;  // live: quietly
            QApplication::setOverrideCursor(Qt::WaitCursor);
            FTop->SetStatus(FDocument->Removing() ? Tr("Updating the results...")
                                                  : Tr("Applying filter..."));
            break;
        case TWindowMode::Drawing:
            FTop->SetProgress(0);
            break;
        case TWindowMode::Dumping:
            FTop->setEnabled(false);
            break;
        // The clean-up for each mode runs only on the way to Idle, so a mode that changes
        // something above must end there and not pass directly into an unrelated one.
        case TWindowMode::Idle:
            // Either mode may come before Idle, so a scan that ends without reaching Finishing
            // still leaves the scanning display.
            if (before == TWindowMode::Scanning || before == TWindowMode::Finishing)
                FTop->ShowScanning(false);
            if (before == TWindowMode::Filtering && !FDocument->ApplyingDiskChanges()) {
                QApplication::restoreOverrideCursor();
                // A removal says what it removed itself (TItemRemoval).
                if (!FDocument->Removing())
                    FTop->SetStatus(FDocument->Filtered() ? Tr("Filter applied.")
                                                          : Tr("Filter removed."));
            }
            if (before == TWindowMode::Drawing) FTop->SetProgress(100);
            if (before == TWindowMode::Dumping) FTop->setEnabled(true);
            break;
        // Exporting ends up here, as HoldStill has already done what it needs.
        default:
            break;
    }
    UpdateActions();
}

// Override cursors form a stack, so each call with true needs exactly one with false. On release
// the status from before the hold returns, replacing whatever was written meanwhile.
void TfrmPlenovaMain::HoldStill(bool still, const QString& status) {
    if (still) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FHeldStatus = FTop->Status();
        FTop->SetStatus(status);
    } else {
        QApplication::restoreOverrideCursor();
        FTop->SetStatus(FHeldStatus);
    }
    // The window itself stays enabled, so its menu actions are not stopped here; UpdateActions
    // turns them off through the document's mode. The casts give the braced list a single element
    // type.
    for (QWidget* widget : {static_cast<QWidget*>(FPages), static_cast<QWidget*>(FFilter),
                            static_cast<QWidget*>(FTop)})
        widget->setEnabled(!still);
}

// Every action's enabled state from the mode, the result and the selection:
// what starts work waits for the window to be idle (a file list that loads
// keeps Scan, as Cancel stands in its place during a duplicate pass).
void TfrmPlenovaMain::UpdateActions() {
    const TWindowActions& a = FActions;
    const bool idle = FDocument->Idle();
    // Loaded() includes Idle() and needs at least one top-level node, so what depends on it is
    // also off during a scan, a filter or an export.
    const bool loaded = FDocument->Loaded();
    a.scan->setEnabled(idle && !FFileView->Busy());
    for (QAction* action :
         {a.selectFolder, a.selectCSV, a.selectMultiple, a.selectMFT, a.resetConfig, a.dumpMFT})
        action->setEnabled(idle);
    for (QAction* action : {a.selectParent, a.resetTreeExpansion, a.expandAll, a.exportResult,
                            a.exportVisible, a.exportFileTypes, a.exportTreemap})
        action->setEnabled(loaded);
    // The order of the test matters: the tree is asked only once a loaded result is known to
    // exist.
    a.reselectChild->setEnabled(loaded && Tree()->CanReselectChild());
    const bool canZoom = loaded && a.showTreemap->isChecked();
    a.zoom->setEnabled(canZoom);
    a.unzoom->setEnabled(canZoom && TreemapPanel().Zoomed());
    // A result is enough here, even one whose tree has no top-level nodes, so a filter that left
    // nothing can still be changed.
    a.applyFilter->setEnabled(idle && FDocument->Result());
}

void TfrmPlenovaMain::SetDisplayUnit(TSizeUnit unit) {
    // The unit changes first, so that the text renewed by the calls below is made with it. Drive
    // labels and selection totals are not cells of a view and need their own calls.
    FFormat.unit = unit;
    RefreshViews();
    FRequests->UpdateDriveLabels();
    TreePanel().UpdateSelectionTotals();
}

// Shared by the unit change, the finished icon lookups and newly named file types. update() only
// schedules a paint, so several calls before the next one cost a single repaint.
void TfrmPlenovaMain::RefreshViews() {
    TreePanel().Model().RefreshCells();
    TreePanel().View().viewport()->update();
    FFileView->RefreshCells();
    FTreePage->Types().Model().RefreshCells();
    FTreePage->Types().List().viewport()->update();
}

// Ctrl + wheel in a list: every list's font, saved at once.
void TfrmPlenovaMain::SetFontHeight(int height) {
    FFontHeight = height;
    TreePanel().View().SetFontHeight(height);
    FFileView->View().SetFontHeight(height);
    FConfig.Ini().WriteInteger(kMainSection, "fontheight4", height);
    // The row height is read after the tree has taken the new font height, so the two stored
    // values belong together.
    FConfig.Ini().WriteInteger(kMainSection, "rowheight4", TreePanel().Delegate().RowHeight());
}

// Shared by the exports, the dump and the treemap image; without the flag the window stays open
// after writing.
void TfrmPlenovaMain::CloseWhenWritten() {
    if (FRun.closeWhenWritten) close();
}

}  // namespace plenova
