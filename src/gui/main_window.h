// The main window: the target list and scan controls on top, the folder
// tree with its status strip on the "Tree View" page, and the version on the
// "About" page. Its members are spread over files by concern:
// main_window.cpp (creation, actions, events), main_window_targets.cpp
// (target list and the Select commands), main_window_scan.cpp (the scan
// request), main_window_tree.cpp (tree navigation and totals),
// main_window_state.cpp (settings at start and close, reset),
// main_window_files.cpp (the "File View" page), main_window_types.cpp (file
// types), main_window_filter.cpp (the filter panel), main_window_export.cpp
// (exports) and main_window_dump.cpp (Dump MFT File).
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/configuration.h"
#include "app/filter_spec.h"
#include "app/scan_target.h"
#include "app/target_discovery.h"
#include "app/window_state.h"
#include "engine/mft/mft_dump.h"
#include "engine/progress_throttle.h"
#include "gui/background_job.h"
#include "gui/item_icons.h"
#include "gui/scan_controller.h"
#include "treemap/draw_treemap.h"
#include "treemap/treemap_colours.h"
#include "treemap/treemap_hit_test.h"
#include "treemap/treemap_zoom.h"
#include "views/drive_labels.h"
#include "views/file_list.h"
#include "views/size_format.h"
#include "views/view_state.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QAbstractItemView;
class QCheckBox;
class QRadioButton;
class QToolButton;

namespace plenova {

class TFolderTreeView;
class TFolderTreeModel;
class TFolderTreeDelegate;
class TTreeViewSync;
class TStatusStrip;
class TfrmSelectMultiple;
class TFileListView;
class TFileListModel;
class TFileListDelegate;
class THistoryCombo;
class TFileTypeList;
class TFileTypeModel;
class TFileTypeDelegate;
class TTreemapWidget;

// How the window was started.
struct TWindowStart {
    TCommandLine commandLine;
    std::string configPath;
    // --screenshot: grab the window into this PNG once the start-up scan is
    // loaded, then close without saving.
    std::string screenshot;
};

class TfrmPlenovaMain : public QMainWindow {
    Q_OBJECT
  public:
    // What started a scan request.
    enum class TInitiator { None, ScanButton, Drop, ScanCommand };

    TfrmPlenovaMain(TWindowStart start, TConfiguration& config, QWidget* parent = nullptr);
    ~TfrmPlenovaMain() override;

    // The command line's targets, scanned once after the window is shown.
    void RunStartupTarget();
    // The scan request (the Scan command's handler).
    void actScanExecute(TInitiator initiator);
    bool ScanInProgress() const { return FScanInProgress; }
    // The exit status of the process when the window closes.
    int ExitCode() const { return FExitCode; }

    // --- what tests and the later parts reach ---
    // The folder tree shown; none while a filter is applied to the stores.
    TFolderTree* Tree() const;
    TFolderTreeModel& TreeModel() const { return *FTreeModel; }
    TFolderTreeView& TreeView() const { return *vst; }
    const TScanResult* Result() const { return FResult.get(); }
    const TScanController& ScanController() const { return FScan; }
    QString StatusText() const;
    QString TreeStatusText(int panel) const;
    QComboBox& TargetList() const { return *cbDrive; }
    const std::vector<TTargetEntry>& TargetEntries() const { return FTargets; }
    TfrmSelectMultiple& SelectMultipleDialog() const { return *FSelectMultiple; }
    const TDriveLabels& DriveLabels() const { return FDriveLabels; }
    const TSizeFormat& Format() const { return FFormat; }
    QAction* Action(const char* name) const;
    // Selects every file of the extension in the folder tree ("Select" of
    // the file types' menu).
    void SelectFilesOfExtension(const QString& extension);
    // Draws the treemap when it is out of date: recalc after a new result,
    // force after a change of what it shows; otherwise only for a new size.
    void RedrawTreemap(bool recalc, bool force);
    TTreemapWidget& Treemap() const { return *pbTreemap; }
    TNodeId TreemapRoot() const { return FTreemapRoot; }
    // Drawings made so far (each one a full layout and shading).
    int TreemapDrawings() const { return FTreemapDrawings; }
    const TTreemapColours& Colours() const { return FColours; }
    // Stores above this many records have their treemap drawn on a worker.
    void SetTreemapWorkerRecords(size_t records) { FTreemapWorkerRecords = records; }

    // --- hooks for the later parts ---
    // Folder monitoring of the scanned sources (live change tracking).
    void StartFolderMonitoring();
    void StopFolderMonitoring();
    void RefreshTargetListKeepSelection();
    // The menu for items of a list, at pos in the view's viewport.
    void ShowItemContextMenu(QAbstractItemView* view, const QPoint& pos);
    // Repaints the lists and the labels (display unit, decimals, theme).
    void RefreshViews();
    // Reads the settings the views use (after the settings dialog).
    void ReadSettings();
    // The header labels from the current result (UpdateDriveLabels).
    void UpdateDriveLabels();

  signals:
    // A load of the file list started off the GUI thread.
    void FileListLoading();
    // A load or sort of the file list ended and the list is shown again.
    void FileListShown();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // What runs besides a scan; each refuses the others while it runs.
    enum class TBusy { None, Filtering, Exporting, Drawing };

    // main_window.cpp
    void CreateActions();
    QAction* NewAction(const char* name, const char* caption, const QKeySequence& key = {});
    void CreateMenus();
    QWidget* CreateTopPanel();
    QWidget* CreateTreePage();
    QWidget* CreateAboutPage();
    void ConnectTree();
    void SetDisplayUnit(TSizeUnit unit);
    // Opens a file of this machine with its application (double click).
    void OpenPath(const TNTFS_FILES* store, const std::u16string& path);
    // Right-click in a list: the row under the mouse joins or becomes the
    // selection, then the item menu opens.
    void ShowListContextMenu(QAbstractItemView* view, const QPoint& pos);
    void TakeScreenshot();
    // The histories of the search and filter boxes into the configuration.
    void SaveHistories();

    // main_window_files.cpp
    QWidget* CreateFileViewPage();
    void ConnectFileList();
    bool FileViewActive() const;
    int64_t FileLimit() const;
    TDuplicateMethod DuplicateMethod() const;
    void OnPageChanged(int page);
    void FileOptionsChanged();
    void RequestFileListLoad(int delayMs);
    void OnFileReloadTimer();
    void OnDuplicateMethodChanged();
    TFileListOptions FileListOptions();
    void DetachFileList(const QString& status);
    void StartFileListLoad();
    void ShowDuplicateProgress();
    void OnFileJobFinished(const QString& error);
    void CancelFileJob();
    void OnFileSortRequested(int modelColumn);
    void UpdateFileSelectionTotals();

    // main_window_filter.cpp
    QWidget* CreateFilterPanel();
    void ConnectFilterPanel();
    TFilterSpec PanelFilters() const;
    void actApplyFilterExecute();
    void OnFilterApplied(const QString& error);

    // main_window_export.cpp
    QString ExportFolder() const;
    QString ProposedExportName() const;
    bool ExportingFileList() const;
    void actExportExecute();
    void OnExportFinished(const QString& error);
    void SetBusy(TBusy busy, const QString& status = {});
    void actExportFileTypesExecute();
    void actExportVisibleExecute();

    // --- the treemap panel (main_window_treemap.cpp; the image export in
    // main_window_treemap_export.cpp) ---
    QWidget* CreateTreemapPanel(QWidget* parent);
    void ConnectTreemap();
    void OnShowTreemapToggled(bool shown);
    TTreemapOptions TreemapOptions() const;
    bool CanDrawTreemap() const;
    size_t LargestStore() const;
    void ShowTreemapDrawing(TTreemapResult drawing);
    void ShowTreemapSelection();
    void StartTreemapWorker(TTreemapOptions options, const TShading& shading);
    void OnTreemapWorkerDone(const QString& error);
    void DropTreemap();
    void UpdateZoomButtons();
    void actZoomExecute();
    void actUnzoomExecute();
    void ZoomTo(TNodeId node);
    void ResetZoom(bool redraw);
    TTreemapHit TreemapHitAt(QPoint pos) const;
    void OnTreemapPressed(QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void RevealInTree(TNodeId node, bool alone);
    void SelectOnly(TNodeId node);
    void OnTreemapDoubleClicked(QPoint pos);
    void OnTreemapMoved(QPoint pos);
    void OnTreemapLeft();
    void ShowTreemapHint();
    void OnTreemapContextMenu(QPoint pos, QPoint globalPos);
    void actExportTreemapExecute();
    void actColorsExecute();
    void OnTreemapImageSaved(const QString& error);

    // main_window_types.cpp
    QWidget* CreateFileTypeList(QWidget* parent);
    void ConnectFileTypes();
    void ShowFileTypeSort();
    void LoadFileTypes();
    void ShowFileTypeMenu(const QPoint& pos);

    // main_window_targets.cpp
    void RefreshTargetList();
    void FillTargetCombo(int select);
    const TTargetEntry* SelectedEntry() const;
    void OnTargetPicked(int index);
    void SelectCommandEntry(TTargetKind kind);
    int EntryOfPath(const std::string& path) const;
    int EntryOfKind(TTargetKind kind) const;

    // main_window_scan.cpp
    struct TRequest {
        std::vector<TScanTarget> targets;
        TLabelTarget labelTarget = TLabelTarget::Folder;
        QString scannedPath;  // what lblDriveSerial names for a folder
        QString driveText;    // lblDrive for a drive or device
        std::string currentDrive;
    };
    std::optional<TRequest> ResolveRequest(TInitiator initiator, const TTargetEntry& entry);
    std::optional<std::string> ChooseSource(TInitiator initiator, const TTargetEntry& entry);
    bool AddTarget(TRequest& request, const std::string& path, bool fullScan);
    std::optional<TRequest> ResolveMultiple(TInitiator initiator);
    void StartScan(TRequest request);
    void SetScanControls(bool scanning);
    void ClearResults();
    void ShowScanProgress(const TOverallProgress& progress);
    void OnScanFinished();
    void LoadResult(std::unique_ptr<TScanResult> result);
    void ApplyTreeToView();
    void CompleteRequest();
    QString ScanStatusText(const TScanResult& result) const;
    void ReportRequestError(const QString& text);

    // main_window_tree.cpp
    void UpdateTreeSelectionTotals();
    void OnTreeSelectionChanged(TNodeId node);
    void OnHoveredNode(TNodeId id);
    void OnSortRequested(int column);
    void actSelectParentExecute();
    void actReselectChildExecute();
    void ShowNavigatedSelection();
    void actResetTreeExpansionExecute();
    void actExpandAllExecute();
    // Ctrl + wheel in a list: every list's font, saved at once.
    void SetTreeFontHeight(int height);
    void SetListFontHeight(int height);
    void UpdateTreeActions();

    // main_window_state.cpp
    void ApplyRestoredState();
    void ApplyFileViewState();
    void ApplyFileTypesState();
    void ApplyTreemapState();
    TWindowState CurrentWindowState();
    void SaveSettings();
    // Writes the settings file; a failure is logged and said (status line,
    // or a message while closing).
    void FlushConfiguration();
    void actResetConfigExecute();

    // main_window_dump.cpp
    void actDumpMFTExecute();
    void PollDump();
    void DumpFinished();

    TWindowStart FStart;
    TConfiguration& FConfig;
    TWindowState FState;
    TSizeFormat FFormat;
    int FExitCode = 0;
    bool FClosing = false;
    bool FSaveOnClose = true;
    bool FCloseWhenWritten = false;  // a close asked for while a file was written

    // Settings the views read.
    int FFontHeight = 12;
    bool FGradientEnabled = true;
    bool FFullScanNTFSIfPossible = false;
    int FFileNodeMinGroupSize = 4;
    bool FShowMaxModifiedDate = true;
    bool FMonitorFileSystemForChanges = true;
    bool FEnableDragDrop = true;
    bool FEnableDoubleClickOpen = true;

    // Controls.
    QWidget* panTop = nullptr;
    QComboBox* cbDrive = nullptr;
    QPushButton* btnScan = nullptr;
    QPushButton* btnCancel = nullptr;
    QProgressBar* pbProgress = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel *lblTotalSpace = nullptr, *lblSpaceUsed = nullptr, *lblSpaceFree = nullptr;
    QLabel *lblSpaceUsedPerc = nullptr, *lblSpaceFreePerc = nullptr, *lblReservedSpace = nullptr;
    QLabel *lblDrive = nullptr, *lblDriveSerial = nullptr, *lblVersion = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QSplitter* splTreemap = nullptr;  // the tree above, the treemap below
    QSplitter* splExt = nullptr;      // the tree left, the file types right
    QWidget* panTreemap = nullptr;
    QWidget* panTreemapLabel = nullptr;
    QLabel* lblTreemapCaption = nullptr;
    QToolButton *sbUnzoom = nullptr, *sbResetTreeExpansion = nullptr;
    TTreemapWidget* pbTreemap = nullptr;
    TNodeId FTreemapRoot = kNoNode;  // the zoom node
    TNodeAddress FZoomAddress;       // the zoom node while a scan replaces the tree
    QSize FLastTreemapSize;
    bool FActiveTreemap = false;  // drawn since the last scan
    int FTreemapDrawings = 0;
    QTimer timMapHint;
    QString FLastPBHint, FHintText;
    QPoint FHintPos;
    TFolderTreeView* vst = nullptr;
    TStatusStrip* sbTree = nullptr;
    TFolderTreeModel* FTreeModel = nullptr;
    TFolderTreeDelegate* FTreeDelegate = nullptr;
    TTreeViewSync* FTreeSync = nullptr;
    TfrmSelectMultiple* FSelectMultiple = nullptr;
    QActionGroup* FDisplayUnits = nullptr;
    TItemIcons FIcons;

    // Targets.
    std::vector<TTargetEntry> FTargets;
    bool FTargetListBusy = false;

    // The scan request and its result.
    TScanController FScan;
    std::unique_ptr<TScanResult> FResult;
    TBusy FBusy = TBusy::None;
    TBackgroundJob FExportJob;
    TBackgroundJob FImageJob;  // a treemap image being drawn and written
    // A large tree's treemap: drawn on a worker into a copy of the tree.
    TBackgroundJob FTreemapJob;
    std::unique_ptr<TFolderTree> FTreemapTree;
    std::unique_ptr<TTreemapResult> FTreemapDrawing;
    std::atomic<int> FTreemapPercent{0};
    QTimer FTreemapPoll;
    std::optional<std::pair<bool, bool>> FTreemapPending;  // recalc, force
    size_t FTreemapWorkerRecords = 1'000'000;
    QString FStatusBeforeBusy;

    // File View page.
    QRadioButton *rbMatchFilename = nullptr, *rbMatchPath = nullptr;
    QComboBox* cbMaxFiles = nullptr;
    QCheckBox* cbShowFolders = nullptr;
    QComboBox* cbDups = nullptr;
    QCheckBox* cbDupsOnly = nullptr;
    THistoryCombo* cbFileSearch = nullptr;
    QPushButton* btnClear = nullptr;
    TFileListView* vstFiles = nullptr;
    TFileListModel* FFileModel = nullptr;
    TFileListDelegate* FFileDelegate = nullptr;
    TTreeViewSync* FFileSync = nullptr;
    TStatusStrip* sbFiles = nullptr;
    TFileList FFileList;  // the list's rows; a load fills it off this thread
    TBackgroundJob FFileJob;
    std::atomic<bool> FFileCancel{false};
    QTimer timFilter;                  // reloads 500 ms after the last change
    bool FFileReloadDeferred = false;  // asked for while an export ran
    QTimer FDupPoll;
    std::atomic<int> FDupPercent{0};
    bool FDuplicatePass = false;
    QString FStatusBeforePass;

    // Filter panel.
    QWidget* panFilter = nullptr;
    THistoryCombo *cbFilterInclude = nullptr, *cbFilterExclude = nullptr;
    QRadioButton *rbMatchFilenameFilter = nullptr, *rbMatchPathFilter = nullptr;
    QPushButton *btnClearFilter = nullptr, *btnApplyFilter = nullptr;
    TBackgroundJob FFilterJob;

    // File types.
    TFileTypeList* vstExt = nullptr;
    TFileTypeModel* FTypeModel = nullptr;
    TFileTypeDelegate* FTypeDelegate = nullptr;
    TTreemapColours FColours;                           // the treemap's colours, for the swatches
    std::vector<std::u16string> FPendingFileSelection;  // rows to select after the next load
    TRequest FRequest;
    bool FScanInProgress = false;
    TProgressThrottle FThrottle;
    std::string FCurrentDrive;
    std::string FDragDropFilename;
    TViewState FRememberedView;
    TDriveLabels FDriveLabels;
    TTreeColumn FTreeSortColumn = kTreeAllocated;
    bool FTreeSortDescending = true;
    QString FRequestErrors;  // failures named in the status line

    // Extensions waiting for their icon and type name are looked up together.
    QTimer timFass;

    // Start-up.
    QTimer timStartActivate;
    bool FStartupRun = false;
    bool FStartupScanned = false;

    // Dump MFT File.
    std::thread FDumpThread;
    QTimer FDumpPoll;
    std::atomic<bool> FDumpDone{false};
    std::atomic<int> FDumpPercent{0};
    std::atomic<int64_t> FDumpBytes{0}, FDumpTotal{0};
    TProgressThrottle FDumpThrottle;
    TDumpResult FDumpResult;
    std::string FDumpTarget;
};

}  // namespace plenova
