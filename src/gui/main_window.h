// The main window: it builds the actions, the menus and the panels, wires
// them to the result document and to each other, sets which actions are
// enabled for the window's mode, and keeps the settings at start and close.
// The work is the panels' and the commands': the top panel, the target list
// and the scan requests, the filter panel, the "Tree View" page (folder
// tree, file types, treemap), the "File View" page, the item commands, the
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

class QComboBox;
class QLabel;
class QTabWidget;

namespace plenova {

class TDumpCommand;
class TExportCommands;
class TFileViewPanel;
class TFilterPanel;
class TFolderTree;
class TFolderTreePanel;
class TFolderTreeView;
class TItemCommands;
class TFileManagerMenusOption;
class TLiveResults;
class TTargetList;
class TTopPanel;
class TTreePage;
class TTreemapPanel;
class TTreemapWidget;
class TElevationPanel;
class TUpdatePanel;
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
    int ExitCode() const { return FRun.exitCode; }

    // --- the parts, for tests and the later parts ---
    TResultDocument& Document() const { return *FDocument; }
    // The folder tree shown; none while a filter is applied to the stores.
    TFolderTree* Tree() const { return FDocument->Tree(); }
    TScanRequests& Requests() const { return *FRequests; }
    TTargetList& Targets() const { return *FTargets; }
    TTreePage& TreeViewPage() const { return *FTreePage; }
    TFolderTreePanel& TreePanel() const;
    TTreemapPanel& TreemapPanel() const;
    TFileViewPanel& FileView() const { return *FFileView; }
    TItemCommands& Items() const { return *FItems; }
    TUpdatePanel& Update() const { return *FUpdate; }
    TLiveResults& Live() const { return *FLive; }
    QString StatusText() const;
    QComboBox& TargetList() const;
    const TSizeFormat& Format() const { return FFormat; }
    QAction* Action(const char* name) const;

    // --- hooks for the later parts ---
    // Repaints the lists (display unit, decimals, theme, names looked up).
    void RefreshViews();
    // Reads the settings the views use (after the settings dialog).
    void ReadSettings();
    // Writes the window's state and flushes the settings file.
    void SaveSettings();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // How the run goes and ends.
    struct TRun {
        int exitCode = 0;
        bool startupRun = false;
        bool closing = false;
        bool saveOnClose = true;
        bool closeWhenWritten = false;  // a close asked for while a file was written
    };

    // main_window.cpp: building
    void CreateActions();
    QAction* NewAction(const char* name, const char* caption, const QKeySequence& key = {});
    void CreateMenus();
    QWidget* CreateAboutPage();
    void RunStartupTarget();
    void TakeScreenshot();

    // main_window_wiring.cpp: the panels together, the mode, the actions
    void ConnectPanels();
    void ConnectLists();
    void ConnectDocument();
    void OnModeChanged(TWindowMode mode);
    void HoldStill(bool still, const QString& status);
    void UpdateActions();
    void SetDisplayUnit(TSizeUnit unit);
    void SetFontHeight(int height);
    void CloseWhenWritten();

    // main_window_state.cpp: settings at start and close, reset
    void ApplyRestoredState();
    TWindowState CurrentWindowState();
    void SaveHistories();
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
    TRun FRun;
    int FFontHeight = 12;

    TResultDocument* FDocument = nullptr;
    TWindowMode FMode = TWindowMode::Idle;  // the mode the window shows
    QString FHeldStatus;                    // the status line before the window held still
    QString FPassStatus;                    // the status line before a duplicate pass
    TTopPanel* FTop = nullptr;
    TTargetList* FTargets = nullptr;
    TFilterPanel* FFilter = nullptr;
    QTabWidget* FPages = nullptr;
    TTreePage* FTreePage = nullptr;
    TFileViewPanel* FFileView = nullptr;
    QLabel* FVersion = nullptr;
    TScanRequests* FRequests = nullptr;
    TItemCommands* FItems = nullptr;
    TFileManagerMenusOption* FMenusOption = nullptr;
    TElevationPanel* FElevation = nullptr;
    TUpdatePanel* FUpdate = nullptr;
    TLiveResults* FLive = nullptr;
    TExportCommands* FExports = nullptr;
    TDumpCommand* FDump = nullptr;
    TfrmSelectMultiple* FSelectMultiple = nullptr;

    QTimer FStartTimer;   // the start-up target runs 50 ms after the first show
    QTimer FLookupTimer;  // extensions waiting for their icon and type name
};

}  // namespace plenova
