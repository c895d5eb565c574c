// The "File View" page: the ranked file list of the document's result with
// its search, limit, folders and duplicate choices, and its status strip.
// Loads run on a worker with the list detached from its model; a change of
// the choices stops a running load at once and loads again once the changes
// have settled (500 ms). A load that first has to locate duplicates says so
// through PassStarted/PassEnded (the window shows it in its top panel, where
// Cancel stops it).
#pragma once

#include <QTimer>
#include <QWidget>
#include <atomic>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/window_state.h"
#include "gui/background_job.h"
#include "gui/result_document.h"
#include "gui/window_actions.h"
#include "views/file_list.h"
#include "views/size_format.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace plenova {

class THistoryCombo;
class TFileListView;
class TFileListModel;
class TFileListDelegate;
class TTreeViewSync;
class TStatusStrip;
class TItemIcons;

class TFileViewPanel : public QWidget {
    Q_OBJECT
  public:
    TFileViewPanel(TResultDocument& document, const TSizeFormat& format, TItemIcons& icons,
                   QWidget* parent);
    // Stops a load that runs: the stores it reads go with the window.
    ~TFileViewPanel() override;

    // The page became the shown one (or stopped being it).
    void SetActive(bool active);
    bool Active() const { return FActive; }
    // A load or a duplicate pass runs (the list's stores must stay).
    bool Busy() const { return FJob.Running(); }
    // Stops a running load or duplicate pass (Cancel).
    void Cancel() { FCancel = true; }
    // Loads the list after delayMs, when there is a tree.
    void RequestLoad(int delayMs);
    // The rows shown, for an export of the File View: none while loading.
    const TFileList* ShownList() const;

    TFileListView& View() const { return *FView; }
    TFileListModel& Model() const { return *FModel; }
    TFileListDelegate& Delegate() const { return *FDelegate; }
    THistoryCombo& Search() const { return *FSearch; }
    void RefreshCells();

    void ApplyState(const TWindowState& state, const TCommandLine& commandLine);
    // Dragging out of the list, alternate row colours, horizontal lines.
    void SetListLook(bool dragOut, bool alternateRows, bool horizontalLines);
    void SaveState(TWindowState& state) const;

  signals:
    // A load of the file list started off the GUI thread.
    void Loading();
    // A load or sort of the file list ended and the list is shown again.
    void Shown();
    void LoadingChanged(bool loading);
    // A duplicate pass began (its status text) and ended; Progress between.
    void PassStarted(const QString& status);
    void PassProgress(int percent);
    void PassEnded();
    void HistoryChanged();
    void OpenRequested(const plenova::TNTFS_FILES* store, const std::u16string& path);
    void ContextMenuRequested(QPoint pos);
    void FontHeightRequested(int height);

  protected:
    // A language switch: the names and totals composed of parts again.
    void changeEvent(QEvent* event) override;

  private:
    void Build();
    void NameCombos();
    void Connect();
    int64_t Limit() const;
    TDuplicateMethod DuplicateMethod() const;
    void OptionsChanged();
    void OnReloadTimer();
    void OnDuplicateMethodChanged();
    TFileListOptions Options();
    void Detach(const QString& status);
    void StartLoad();
    void OnJobFinished(const QString& error);
    void StopJob();
    void OnAboutToChange(TResultChange why);
    void OnChanged();
    void OnSortRequested(int modelColumn);
    void UpdateSelectionTotals();

    TResultDocument& FDocument;
    const TSizeFormat& FFormat;
    QRadioButton *FMatchName = nullptr, *FMatchPath = nullptr;
    QComboBox* FMaxFiles = nullptr;
    QCheckBox* FShowFolders = nullptr;
    QComboBox* FDups = nullptr;
    QCheckBox* FDupsOnly = nullptr;
    THistoryCombo* FSearch = nullptr;
    QPushButton* FClear = nullptr;
    TFileListView* FView = nullptr;
    TFileListModel* FModel = nullptr;
    TFileListDelegate* FDelegate = nullptr;
    TTreeViewSync* FSync = nullptr;
    TStatusStrip* FStatus = nullptr;

    TFileList FList;  // the list's rows; a load fills it off this thread
    TBackgroundJob FJob;
    std::atomic<bool> FCancel{false};
    QTimer FReload;                // reloads 500 ms after the last change
    bool FReloadDeferred = false;  // asked for while the window was busy
    bool FDuplicatePass = false;
    bool FActive = false;
    std::vector<std::u16string> FPendingSelection;           // rows to select after the next load
    std::unordered_set<const TMFT_RECORD*> FPendingRecords;  // the same, by record
    bool FQuietChange = false;  // the result changes with the disk (the focus stays)
};

}  // namespace plenova
