// The main window: it builds the actions, the menus and the panels, wires
// them to the result document and to each other, sets which actions are
// enabled for the window's mode, and keeps the settings at start and close.
// The work is the panels' and the commands': the top panel and the scan
// requests (scan_requests), the filter panel, the folder tree, the file
// types and the treemap on the "Tree View" page, the "File View" page, the
// exports and Dump MFT File. main_window.cpp builds, main_window_wiring.cpp
// connects and follows the mode, main_window_state.cpp keeps the settings.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/configuration.h"
#include "app/target_discovery.h"
#include "app/window_state.h"
#include "gui/item_icons.h"
#include "gui/result_document.h"
#include "gui/scan_requests.h"
#include "gui/window_actions.h"
#include "treemap/treemap_colours.h"
#include "views/size_format.h"

class QAbstractItemView;
class QComboBox;
class QLabel;
class QSplitter;
class QTabWidget;

namespace plenova {

class TDumpCommand;
class TExportCommands;
class TFileTypesPanel;
class TFileViewPanel;
class TFilterPanel;
class TFolderTree;
class TFolderTreeModel;
class TFolderTreePanel;
class TFolderTreeView;
class TTargetList;
class TTopPanel;
class TTreemapPanel;
class TTreemapWidget;
class TfrmSelectMultiple;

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
    TfrmPlenovaMain(TWindowStart start, TConfiguration& config, QWidget* parent = nullptr);
    ~TfrmPlenovaMain() override;

    // The exit status of the process when the window closes.
    int ExitCode() const { return FExitCode; }

    // --- the parts, for tests and the later parts ---
    TResultDocument& Document() const { return *FDocument; }
    // The folder tree shown; none while a filter is applied to the stores.
    TFolderTree* Tree() const { return FDocument->Tree(); }
    const TScanResult* Result() const { return FDocument->Result(); }
    bool ScanInProgress() const { return FDocument->Scanning(); }
    TScanRequests& Requests() const { return *FRequests; }
    TFolderTreePanel& TreePanel() const { return *FTreePanel; }
    TFolderTreeView& TreeView() const;
    TFolderTreeModel& TreeModel() const;
    TTreemapPanel& TreemapPanel() const { return *FTreemap; }
    TTreemapWidget& Treemap() const;
    TFileViewPanel& FileView() const { return *FFileView; }
    TFileTypesPanel& FileTypes() const { return *FTypes; }
    QString StatusText() const;
    QString TreeStatusText(int panel) const;
    QComboBox& TargetList() const;
    const std::vector<TTargetEntry>& TargetEntries() const;
    TfrmSelectMultiple& SelectMultipleDialog() const { return *FSelectMultiple; }
    const TSizeFormat& Format() const { return FFormat; }
    const TTreemapColours& Colours() const { return FColours; }
    QAction* Action(const char* name) const;

    // --- hooks for the later parts ---
    // Folder monitoring of the scanned sources (live change tracking).
    void StartFolderMonitoring();
    void StopFolderMonitoring();
    void RefreshTargetListKeepSelection();
    // The menu for items of a list, at pos in the view's viewport.
    void ShowItemContextMenu(QAbstractItemView* view, const QPoint& pos);
    // Repaints the lists (display unit, decimals, theme, names looked up).
    void RefreshViews();
    // Reads the settings the views use (after the settings dialog).
    void ReadSettings();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // main_window.cpp: building
    void CreateActions();
    QAction* NewAction(const char* name, const char* caption, const QKeySequence& key = {});
    void CreateMenus();
    QWidget* CreateTreePage();
    QWidget* CreateAboutPage();
    void RunStartupTarget();
    void TakeScreenshot();

    // main_window_wiring.cpp: the panels together, the mode, the actions
    void ConnectPanels();
    void ConnectDocument();
    void OnModeChanged(TWindowMode mode);
    void HoldStill(bool still, const QString& status);
    void UpdateActions();
    void SetDisplayUnit(TSizeUnit unit);
    void SetFontHeight(int height);
    // Opens a file of this machine with its application (double click).
    void OpenPath(const TNTFS_FILES* store, const std::u16string& path);
    // Right-click in a list: the row under the mouse joins or becomes the
    // selection, then the item menu opens.
    void ShowListContextMenu(QAbstractItemView* view, const QPoint& pos);
    void CloseWhenWritten();

    // main_window_state.cpp: settings at start and close, reset
    void ApplyRestoredState();
    TWindowState CurrentWindowState();
    void SaveHistories();
    void SaveSettings();
    // Writes the settings file; a failure is logged and said (status line,
    // or a message while closing).
    void FlushConfiguration();
    void ResetConfiguration();

    TWindowStart FStart;
    TConfiguration& FConfig;
    TWindowState FState;
    TSizeFormat FFormat;
    TScanSettings FScanSettings;
    TWindowActions FActions;
    TItemIcons FIcons;
    TTreemapColours FColours;
    int FExitCode = 0;
    int FFontHeight = 12;
    bool FEnableDoubleClickOpen = true;
    bool FClosing = false;
    bool FSaveOnClose = true;
    bool FCloseWhenWritten = false;  // a close asked for while a file was written

    TResultDocument* FDocument = nullptr;
    TWindowMode FMode = TWindowMode::Idle;  // the mode the window shows
    QString FHeldStatus;                    // the status line before the window held still
    QString FPassStatus;                    // the status line before a duplicate pass
    TTopPanel* FTop = nullptr;
    TTargetList* FTargets = nullptr;
    TFilterPanel* FFilter = nullptr;
    QTabWidget* FPages = nullptr;
    QSplitter* FTreemapSplit = nullptr;  // the tree above, the treemap below
    QSplitter* FTypesSplit = nullptr;    // the tree left, the file types right
    TFolderTreePanel* FTreePanel = nullptr;
    TFileTypesPanel* FTypes = nullptr;
    TTreemapPanel* FTreemap = nullptr;
    TFileViewPanel* FFileView = nullptr;
    QLabel* FVersion = nullptr;
    TScanRequests* FRequests = nullptr;
    TExportCommands* FExports = nullptr;
    TDumpCommand* FDump = nullptr;
    TfrmSelectMultiple* FSelectMultiple = nullptr;

    QTimer FStartTimer;   // the start-up target runs 50 ms after the first show
    QTimer FLookupTimer;  // extensions waiting for their icon and type name
    bool FStartupRun = false;
};

}  // namespace plenova
