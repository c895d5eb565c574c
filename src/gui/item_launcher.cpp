/*
 * Carries out the launch commands on the selected items. Each command fetches the items through
 * FSource, reduces them to paths or folders, asks the user if many windows would open, and then
 * starts programs or questions the file manager. Questions to the file manager wait in a queue
 * whose front entry is the one in progress. A worker makes the calls, and when it has finished the
 * window's thread removes the entry, starts the next and runs the fallback if a call went
 * unanswered. Since answers come late, a fallback carries copies of what it needs.
 */
#include "gui/item_launcher.h"

#include <sys/stat.h>

#include <QAction>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "engine/date_time.h"
#include "engine/marked_text.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"
#include "gui/selected_items.h"
#include "platform/account_names.h"
#include "shell/desktop_programs.h"
#include "shell/file_manager.h"
#include "shell/item_launch.h"
#include "views/posix_details.h"

namespace plenova {

namespace {

// Windows opened without asking.
constexpr size_t kWindowsUnasked = 5;

// The shortcut works only in lists the action has been added to, so Enter or Ctrl+E typed
// elsewhere in the window is left alone. An empty key gives an action without a shortcut.
QAction* NewListAction(QObject* owner, const char* name, const char* caption,
                       const QKeySequence& key) {
    auto* action = new QAction(Tr(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    return action;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a folder counts as a file here. So does a
    // path that no longer exists.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The items' paths and whether each is a folder on the disk now.
void PathsOf(const std::vector<TSelectedItem>& items, std::vector<std::string>& paths,
             std::vector<bool>& isFolder) {
    // Both vectors grow together: isFolder[i] belongs to paths[i]. Device items have no path the
    // disk could be asked about, so their scanned record decides.
    for (const TSelectedItem& item : items) {
        paths.push_back(item.path);
        isFolder.push_back(item.device ? item.record->IsFolder() : IsFolder(item.path));
    }
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "/home/a.txt" gives "/home". "/a.txt" gives "/", where cutting at the slash would leave an
    // empty string, and a path without a slash gives "/" too.
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

}  // namespace

TItemLauncher::TItemLauncher(TResultDocument& document, const TSizeFormat& format, QWidget& window)
    : QObject(&window), FDocument(document), FWindow(window), FFormat(format) {
    FOpen = NewListAction(this, "actOpen", "Open file or folder", QKeySequence(Qt::Key_Return));
    FExplore = NewListAction(this, "actExplorerHere", "Explore Folder",
                             QKeySequence(Qt::CTRL | Qt::Key_E));
    FTerminal = NewListAction(this, "actCommandPromptHere", "Open Terminal Here",
                              QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(FOpen, &QAction::triggered, this, Guarded([this] { OpenSelected(); }));
    connect(FExplore, &QAction::triggered, this, Guarded([this] { ExploreSelected(); }));
    connect(FTerminal, &QAction::triggered, this, Guarded([this] { TerminalForSelected(); }));
    FProperties = NewListAction(this, "actProperties", "Properties", QKeySequence());
    connect(FProperties, &QAction::triggered, this, Guarded([this] { ShowProperties(); }));
    FNewWindow = NewListAction(this, "actPlenovaHere", "Plenova", QKeySequence());
    connect(FNewWindow, &QAction::triggered, this, Guarded([this] { NewWindowsForSelected(); }));
    connect(&FFileManager, &TBackgroundJob::Finished, this, [this] { FileManagerAnswered(); });
    connect(&FDocument, &TResultDocument::ModeChanged, this, [this] { UpdateActions(); });
    connect(&FDocument, &TResultDocument::Changed, this, [this] { UpdateActions(); });
    // Sets the first state, as the signals connected above report only later changes.
    UpdateActions();
}

void TItemLauncher::UpdateActions() {
    const TFolderTree* tree = FDocument.Tree();
    // The commands check the enabled state again themselves, because they are public and can be
    // called without their action.
    const bool any = tree && HasItemSources(*tree);
    for (QAction* action : {FOpen, FExplore, FTerminal, FProperties, FNewWindow})
        action->setEnabled(any);
}

bool TItemLauncher::MayOpenMany(size_t count, const QString& what) const {
    // Five windows open at once, six bring up the question. The count stands in the middle of the
    // sentence, so what must be its translated ending, as in "You are about to open 6 terminal
    // windows - are you sure?".
    if (count <= kWindowsUnasked) return true;
    const QString text = Tr("You are about to open") + u' ' + QString::number(count) + u' ' + what;
    return MessageDlg(&FWindow, text, TMsgDlgType::Confirmation,
                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TItemLauncher::Failed(const std::string& reason) const {
    MessageDlg(&FWindow, QString::fromLocal8Bit(reason.data(), qsizetype(reason.size())),
               TMsgDlgType::Error);
}

// The file's exact bytes go to the desktop's opener; a file that could run
// (a program, a script, a launcher of the scanned media) is shown in its
// folder instead, never started.
void TItemLauncher::OpenPath(const std::string& path) {
    const std::string target = MayRunWhenOpened(path) ? FolderOf(path) : path;
    if (const std::string failure = OpenWithDesktop(target); !failure.empty()) Failed(failure);
}

void TItemLauncher::OpenSelected() {
    if (!FSource || !FOpen->isEnabled()) return;
    const std::vector<TSelectedItem> items = FSource(true);
    if (!MayOpenMany(items.size(), Tr("files - are you sure?"))) return;
    // A failure does not end this loop: each item that cannot be opened shows its own box and the
    // rest are still tried. The folder, terminal and new window loops stop at their first failure.
    for (const TSelectedItem& item : items)
        OpenPath(item.path);
}

// Folders open in the file manager; files are shown selected in theirs
// (the first of each folder). Without a file manager on the bus, the
// folders open with the desktop's opener.
void TItemLauncher::ExploreSelected() {
    if (!FSource || !FExplore->isEnabled()) return;
    std::vector<std::string> paths, folders, firstFiles;
    std::vector<bool> isFolder;
    PathsOf(FSource(true), paths, isFolder);
    // These folders serve both for the count in the question and for the fallback.
    const std::vector<std::string> windows = FoldersOfItems(paths, isFolder);
    if (windows.empty() || !MayOpenMany(windows.size(), Tr("file manager windows - are you sure?")))
        return;
    // With folder /a/d and files /a/x, /a/y and /b/z selected, folders becomes {/a/d} and
    // firstFiles {/a/x, /b/z}: /a/y is dropped because /a was already seen.
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (isFolder[i])
            folders.push_back(paths[i]);
        else if (seen.insert(FolderOf(paths[i])).second)
            firstFiles.push_back(paths[i]);
    }
    // The fallback runs after this method has returned, so it holds its own copy of windows.
    AskFileManager({{{TFileManagerCall::ShowFolders, std::move(folders)},
                     {TFileManagerCall::ShowItems, std::move(firstFiles)}},
                    [this, windows] {
                        for (const std::string& folder : windows)
                            if (const std::string failure = OpenWithDesktop(folder);
                                !failure.empty())
                                return Failed(failure);
                    }});
}

void TItemLauncher::AskFileManager(TFileManagerRequest request) {
    FAsked.push_back(std::move(request));
    // A size of one means nothing was being asked, so this request starts now. Otherwise
    // FileManagerAnswered() reaches it in turn; starting it here would overlap with the running
    // worker.
    if (FAsked.size() == 1) AskNext();
}

void TItemLauncher::AskNext() {
    if (FAsked.empty()) return;
    // Cleared before the worker starts, so a run that ends early counts as unanswered.
    FAnswered = false;
    // The calls are copied into the job because the window's thread may add to FAsked while the
    // worker runs.
    FFileManager.Start([this, calls = FAsked.front().calls] {
        bool answered = true;
        // After the first call that fails, the && skips the remaining ones; the fallback then
        // stands in for the whole request.
        for (const auto& [call, paths] : calls)
            answered = answered && CallFileManager(call, paths);
        FAnswered = answered;
    });
}

void TItemLauncher::FileManagerAnswered() {
    if (FAsked.empty()) return;
    // Moved out before the entry is removed. A fallback may show a box, during which further
    // answers can arrive and change the queue, but this local request stays intact.
    const TFileManagerRequest done = std::move(FAsked.front());
    // Has to be read before AskNext(), which resets FAnswered for the next request.
    const bool answered = FAnswered;
    FAsked.pop_front();
    // The next one is asked before this one's fallback may show a box.
    AskNext();
    if (!answered && done.fallback) done.fallback();
}

void TItemLauncher::TerminalForSelected() {
    if (!FSource || !FTerminal->isEnabled()) return;
    std::vector<std::string> paths;
    std::vector<bool> isFolder;
    std::vector<TSelectedItem> items = FSource(true);
    // A mixed selection carries on with its local items without a word; the message appears only
    // when none are left.
    std::erase_if(items, [](const TSelectedItem& item) { return item.device; });
    if (items.empty())
        return Failed(Tr("A terminal cannot open in a folder of a portable device.").toStdString());
    PathsOf(items, paths, isFolder);
    const std::vector<std::string> folders = FoldersOfItems(paths, isFolder);
    if (folders.empty() || !MayOpenMany(folders.size(), Tr("terminal windows - are you sure?")))
        return;
    for (const std::string& folder : folders)
        if (const std::string failure = OpenTerminalIn(folder); !failure.empty())
            return Failed(failure);
}

// Unlike the terminal command, this one keeps the items of portable devices.
void TItemLauncher::NewWindowsForSelected() {
    if (!FSource || !FNewWindow->isEnabled()) return;
    std::vector<std::string> paths;
    std::vector<bool> isFolder;
    PathsOf(FSource(true), paths, isFolder);
    const std::vector<std::string> folders = FoldersOfItems(paths, isFolder);
    if (folders.empty() || !MayOpenMany(folders.size(), Tr("Plenova windows - are you sure?")))
        return;
    const std::string program = OwnExecutable();
    // A device folder goes by its address, which the program scans too.
    for (const std::string& folder : folders)
        if (const std::string failure =
                StartProgram({program, folder}, IsDeviceItem(folder) ? std::string() : folder);
            !failure.empty())
            return Failed(failure);
}

// The file manager's properties window; without one, what the disk says
// of the first item, read now.
void TItemLauncher::ShowProperties() {
    if (!FSource || !FProperties->isEnabled()) return;
    const std::vector<TSelectedItem> items = FSource(true);
    // Also guards the fallback below: an empty list has no front(), and size() - 1 would wrap
    // round to a huge count.
    if (items.empty()) return;
    std::vector<std::string> paths;
    for (const TSelectedItem& item : items)
        paths.push_back(item.path);
    // Without a file manager: what the disk says of the first item, read
    // when that is known (the item's record may be gone by then).
    AskFileManager({{{TFileManagerCall::ShowItemProperties, std::move(paths)}},
                    [this, first = items.front().path, device = items.front().device,
                     size = items.front().size,
                     more = items.size() - 1] { ShowDiskProperties(first, device, size, more); }});
}

// folderSize is the size from the scan and is used only for folders; everything else shown is read
// from the disk now. more is the number of selected items besides this one.
void TItemLauncher::ShowDiskProperties(const std::string& path, bool device, uint64_t folderSize,
                                       size_t more) const {
    // A device address is no path that lstat could read, so there is nothing to fall back on.
    if (device)
        return Failed(path + ": " + Tr("no file manager answered to show it").toStdString());
    struct stat info {};
    // A symbolic link is described itself, not its target. An item deleted since the scan ends
    // here with the system's reason.
    if (::lstat(path.c_str(), &info) != 0) return Failed(path + ": " + std::strerror(errno));
    // Labels come in untranslated and are translated here, one line for each.
    const auto line = [](const char* label, const QString& value) {
        return Tr(label) + QStringLiteral(": ") + value + u'\n';
    };
    QString text =
        line(TrNoop("Path"), QString::fromLocal8Bit(path.data(), qsizetype(path.size())));
    // For a folder, st_size covers only the directory entry and not its contents, hence the
    // scanned size.
    text +=
        line(TrNoop("Size"), S_ISDIR(info.st_mode) ? FormatSize(folderSize, FFormat)
                                                   : FormatSize(uint64_t(info.st_size), FFormat));
    // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are 4096
    // bytes. A sparse file can show less here than under Size, and a folder shows only its own
    // blocks.
    text += line(TrNoop("Allocated"), FormatSize(uint64_t(info.st_blocks) * 512, FFormat));
    text += line(TrNoop("Modified"),
                 DateText(UnixTimeToDateTime(info.st_mtim.tv_sec,
                                             static_cast<uint32_t>(info.st_mtim.tv_nsec)),
                          FFormat.locale));
    // An id without a known name is shown as its number, so the line may read "1000:1000".
    const std::string owner = UserNameOf(info.st_uid).value_or(std::to_string(info.st_uid));
    const std::string group = GroupNameOf(info.st_gid).value_or(std::to_string(info.st_gid));
    text += line(TrNoop("Owner"), QString::fromStdString(owner + ":" + group));
    // File type and permission bits together fit in 16 bits, so the cast loses nothing.
    text += line(TrNoop("Permissions"), PermissionsText(uint16_t(info.st_mode)));
    text += line(TrNoop("Links"), QString::number(info.st_nlink));
    // With three items selected, the box describes the first and adds that there are 2 more.
    if (more > 0) text += Tr("(and %1 more items)").arg(more);
    // Trimming removes the line break left by the last line when no count follows.
    MessageDlg(&FWindow, text.trimmed(), TMsgDlgType::Information);
}

}  // namespace plenova
