// Handing the selected items to the desktop: "Open file or folder"
// (Enter, and a double click when enabledoubleclickopen), "Explore Folder"
// (Ctrl+E: the file manager shows them), "Open Terminal Here" (Ctrl+P) and
// "Properties" (the file manager's, else a box of what the disk says).
// More than five windows to open are asked about first; every failure is
// shown. Files that could run are shown in their folder, never started.
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/background_job.h"
#include "gui/result_document.h"
#include "gui/selected_items.h"
#include "shell/file_manager.h"
#include "views/size_format.h"

class QAction;
class QWidget;

namespace plenova {

class TItemLauncher : public QObject {
    Q_OBJECT
  public:
    TItemLauncher(TResultDocument& document, const TSizeFormat& format, QWidget& window);
    // A file manager being asked is waited for: the worker writes a member.
    ~TItemLauncher() override { FFileManager.Wait(); }

    // actOpen, actExplorerHere, actCommandPromptHere, actProperties.
    std::vector<QAction*> Actions() const { return {FOpen, FExplore, FTerminal, FProperties}; }
    // "Plenova": this program once more for each folder of the items.
    QAction* NewWindowAction() const { return FNewWindow; }
    // Where the items come from (the list that asked).
    void SetItemSource(TItemSource source) { FSource = std::move(source); }

    // One path of this machine (bytes), opened with the desktop's program.
    void OpenPath(const std::string& path);
    void OpenSelected();
    void ExploreSelected();
    void TerminalForSelected();
    void ShowProperties();
    void NewWindowsForSelected();

  private:
    // What the file manager is asked, in order; without an answer to every
    // call, the fallback runs (on the GUI thread).
    struct TFileManagerRequest {
        std::vector<std::pair<TFileManagerCall, std::vector<std::string>>> calls;
        std::function<void()> fallback;
    };
    // The file manager may have to start before it answers (seconds): it is
    // asked on a worker, one request after the other, and the window goes
    // on meanwhile.
    void AskFileManager(TFileManagerRequest request);
    void AskNext();
    void FileManagerAnswered();
    // What the disk says of an item, in a box.
    void ShowDiskProperties(const std::string& path, bool device, uint64_t folderSize,
                            size_t more) const;

    // False when more than five windows would open and the user declines.
    bool MayOpenMany(size_t count, const QString& what) const;
    void Failed(const std::string& reason) const;
    void UpdateActions();

    TResultDocument& FDocument;
    QWidget& FWindow;
    QAction* FOpen = nullptr;
    QAction* FExplore = nullptr;
    QAction* FTerminal = nullptr;
    QAction* FProperties = nullptr;
    QAction* FNewWindow = nullptr;
    const TSizeFormat& FFormat;
    TItemSource FSource;
    TBackgroundJob FFileManager;
    std::deque<TFileManagerRequest> FAsked;  // the first is being asked
    bool FAnswered = false;                  // written by the worker, read when it ended
};

}  // namespace plenova
