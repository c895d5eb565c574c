/*
 * Ties a window's lists to the actions that work on their selected rows. It makes Copy and Cut
 * itself, takes the launch and removal actions from two helper objects, and adds them to each
 * attached list. When one of these actions needs items, the asking list is found first, from the
 * open item menu or else from the keyboard focus, and that list's own source callback delivers
 * them. The helpers reach the same answer through a callback set in the constructor. The order of
 * attaching matters: the first list attached is taken for the folder tree by the menu and by Copy
 * Path.
 */
#include "gui/item_commands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

#include "engine/device/device_paths.h"
#include "engine/file_name_encoding.h"
#include "gui/file_items_mime.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/selected_items.h"
#include "shell/item_launch.h"
#include "views/view_source.h"

namespace plenova {

TItemCommands::TItemCommands(TResultDocument& document, const TWindowActions& actions,
                             const TSizeFormat& format, QWidget& window)
    : QObject(&window),
      FDocument(document),
      FActions(actions),
      FWindow(window),
      FRemoval(new TItemRemoval(document, format, window)),
      FLauncher(new TItemLauncher(document, format, window)) {
    // Both helpers get the same callback, which works out the asking list anew on each call, so no
    // selection is stored that could go stale.
    const TItemSource current = [this](bool withSourceRoots) {
        return CurrentItems(withSourceRoots);
    };
    FRemoval->SetItemSource(current);
    FLauncher->SetItemSource(current);
    // Reads the launcher's actions, so it has to come after FLauncher is made.
    NumberMenuCommands();
    connect(actions.copyPath, &QAction::triggered, this, Guarded([this] { CopyPaths(); }));
    FCopy = new QAction(Tr("Copy"), this);
    FCopy->setObjectName(QStringLiteral("actCopy"));
    FCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    FCut = new QAction(Tr("Cut"), this);
    FCut->setObjectName(QStringLiteral("actCut"));
    FCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    // The keys act only while the focus is in a widget the action was added to, or in a child of
    // it. A window-wide context would compete with a text box for Ctrl+C and Ctrl+X.
    for (QAction* action : {FCopy, FCut})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(FCopy, &QAction::triggered, this, Guarded([this] { PutItemsOnClipboard(false); }));
    connect(FCut, &QAction::triggered, this, Guarded([this] { PutItemsOnClipboard(true); }));
}

void TItemCommands::AttachTo(QWidget* list, TItemSource source,
                             std::function<QStringList()> paths) {
    list->addActions({FCopy, FCut});
    for (QAction* action : FLauncher->Actions())
        list->addAction(action);
    list->addActions({FRemoval->TrashAction(), FRemoval->DeleteAction()});
    // The bare pointer is kept and no entry is ever taken out, so a list must live as long as
    // these commands are in use.
    FLists.push_back({list, std::move(source), std::move(paths)});
}

// The list whose item menu is open, else the one with the keyboard focus:
// the operations act on what that list shows selected, never on another's.
const TItemCommands::TList* TItemCommands::AskingList() const {
    // A view that was never attached still counts while its menu is open. It matches no entry, so
    // the result is null even if an attached list has the focus.
    const QWidget* focus = FMenuList ? FMenuList : QApplication::focusWidget();
    for (const TList& list : FLists)
        if (focus && (focus == list.widget || list.widget->isAncestorOf(focus))) return &list;
    return nullptr;
}

std::vector<TSelectedItem> TItemCommands::CurrentItems(bool withSourceRoots) const {
    const TList* list = AskingList();
    // Without a result tree the source is not called at all; the caller just gets no items.
    return list && FDocument.Tree() ? list->source(withSourceRoots) : std::vector<TSelectedItem>{};
}

void TItemCommands::PutItemsOnClipboard(bool cut) {
    std::vector<TSelectedItem> items = CurrentItems(false);
    std::vector<std::string> paths;
    paths.reserve(items.size());
    for (TSelectedItem& item : items)
        paths.push_back(std::move(item.path));
    // Nothing selected leaves the clipboard as it was, rather than emptying it.
    if (paths.empty()) return;
    QMimeData* mime = FileItemsMimeData(std::move(paths), cut);
    // The clipboard takes ownership of the data object, so it must not be deleted or reused here.
    QApplication::clipboard()->setMimeData(mime);
}

// The numbers the item menu's own entries have always carried (scripts
// and tests that drive the menu know them by these).
void TItemCommands::NumberMenuCommands() {
    const TWindowActions& a = FActions;
    // The position in this array is the number: the terminal action gets 12345000, Copy Path
    // 12345001 and Unzoom, the twelfth, 12345011. New entries belong at the end. The launcher's
    // actions are picked by index, so a changed order in TItemLauncher::Actions() would give these
    // numbers to other commands.
    QAction* const numbered[] = {FLauncher->Actions()[2],
                                 a.copyPath,
                                 FLauncher->Actions()[1],
                                 a.exportResult,
                                 a.exportVisible,
                                 FLauncher->NewWindowAction(),
                                 a.showTreemap,
                                 a.showAllocatedSize,
                                 a.showFreeSpace,
                                 a.showTreemapFilenames,
                                 a.zoom,
                                 a.unzoom};
    for (size_t i = 0; i < std::size(numbered); ++i)
        numbered[i]->setProperty("commandNumber", kFirstMenuCommandNumber + int(i));
}

void TItemCommands::ShowMenu(QAbstractItemView* view, const QPoint& pos, bool fromTreemap) {
    const TWindowActions& a = FActions;
    // The menu lives only for this call. Adding an action does not hand it over, so the shared
    // actions survive the menu.
    QMenu menu(&FWindow);
    menu.setObjectName(QStringLiteral("pmItems"));
    // A view that is not attached gets no launch, copy or removal entries, since no source could
    // supply its items.
    const bool operations = std::any_of(FLists.begin(), FLists.end(),
                                        [view](const TList& list) { return list.widget == view; });
    if (operations) {
        for (QAction* action : FLauncher->Actions())
            menu.addAction(action);
        menu.addSeparator();
    }
    menu.addActions({a.copyPath, a.exportVisible, a.exportResult});
    if (operations) menu.addAction(FLauncher->NewWindowAction());
    menu.addSeparator();
    if (operations) {
        menu.addActions({FCopy, FCut});
        menu.addSeparator();
        menu.addActions({FRemoval->TrashAction(), FRemoval->DeleteAction()});
        menu.addSeparator();
    }
    menu.addActions({a.selectParent, a.reselectChild, a.expandAll, a.resetTreeExpansion});
    // Zoom and Unzoom are offered only in the first attached list, and only while the treemap is
    // switched on.
    const bool fromTree = !FLists.empty() && FLists.front().widget == view;
    if (fromTreemap) {
        menu.addSeparator();
        menu.addActions(
            {a.showTreemap, a.showAllocatedSize, a.showFreeSpace, a.showTreemapFilenames});
    } else if (fromTree && a.showTreemap->isChecked()) {
        menu.addSeparator();
        menu.addActions({a.zoom, a.unzoom});
    }
    // exec() blocks, and the chosen action fires before it returns. The view must therefore be
    // noted beforehand and forgotten only afterwards, or AskingList() would go by the focus
    // instead.
    FMenuList = view;
    menu.exec(view->viewport()->mapToGlobal(pos));
    FMenuList = nullptr;
}

void TItemCommands::ShowMenuAt(QAbstractItemView* view, const QPoint& pos) {
    const QModelIndex index = view->indexAt(pos);
    QItemSelectionModel* selection = view->selectionModel();
    // A click on a row already selected keeps the whole selection, so the menu acts on all of it;
    // another row replaces the selection. A click beside the rows changes nothing.
    if (index.isValid() && !selection->isSelected(index))
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection just settled above.
    if (index.isValid()) selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    ShowMenu(view, pos);
}

void TItemCommands::Open(const TNTFS_FILES* store, const std::u16string& path) {
    if (!store || !FDoubleClickOpens) return;
    // A device path is first turned into a shell address, and one that does not pass as a device
    // item is silently not opened.
    if (store->FMTPDevice) {
        const std::string address = Utf16ToBytes(DevicePathToShellPath(path));
        if (IsDeviceItem(address)) FLauncher->OpenPath(address);
        return;
    }
    // Results whose paths are not local ones are ignored, as there is nothing on this machine to
    // open.
    if (HasLocalPaths(*store)) FLauncher->OpenPath(Utf16ToBytes(path));
}

// The paths of the asking list's selection (the folder tree's when no list
// asks: the menu's Copy Path of the treemap), LF between them.
void TItemCommands::CopyPaths() {
    const TList* list = AskingList();
    if (!list && !FLists.empty()) list = &FLists.front();
    if (!list || !FDocument.Tree()) return;
    const QStringList paths = list->paths();
    if (!paths.isEmpty()) QApplication::clipboard()->setText(paths.join(u'\n'));
}

}  // namespace plenova
