/*
 * Follows a large selection through the item menu, the clipboard and the removal from the result.
 * Everything works on the one selection made at the start, so the removal has to come last: it
 * takes those records away. Copy is measured twice, first as a user triggers it from the open menu
 * and then rebuilt step by step to show where the time goes. The stall monitor is used for the
 * removal alone, the other figures being plain elapsed times.
 */
#include "shell_figures.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "bench_support.h"
#include "gui/file_items_mime.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/item_commands.h"
#include "gui/main_window.h"
#include "gui/result_document.h"
#include "gui/selected_items.h"

namespace plenova::bench {

namespace {

// Every file of the tree selected (no folder: nothing nested to drop).
size_t SelectEveryFile(TfrmPlenovaMain& window) {
    // Starts from a cleared selection, so the count returned is exactly the number of nodes
    // selected afterwards.
    TNodeTree& nodes = window.Tree()->Nodes();
    nodes.ClearSelection();
    size_t selected = 0;
    for (TNodeId id = 1; id < nodes.Size(); ++id)
        if (!nodes.Node(id).Record->IsFolder() && !nodes.Node(id).IsGroup()) {
            nodes.SetSelected(id, true);
            ++selected;
        }
    return selected;
}

// From the request to the menu on screen, then closed.
double MenuShownMs(TfrmPlenovaMain& window) {
    TFolderTreeView& view = window.TreePanel().View();
    view.setFocus();
    const auto start = TClock::now();
    double shown = 0;
    // Queued before ShowMenu, which holds this function until the menu closes. The timer fires
    // from the event loop running meanwhile, takes the time and closes the menu; without it the
    // benchmark would wait for a user.
    QTimer::singleShot(0, [&] {
        shown = MsSince(start);
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->close();
    });
    window.Items().ShowMenu(&view, QPoint(5, 5));
    return shown;
}

}  // namespace

void MeasureShellOperations(TfrmPlenovaMain& window, TStallMonitor& stalls) {
    // Expanded before selecting, because SelectEveryFile sees only the nodes that are in the tree
    // at that moment.
    window.Action("actExpandAll")->trigger();
    const size_t selected = SelectEveryFile(window);
    window.TreePanel().View().setFocus();
    std::printf("| files selected | %zu |  |\n", selected);
    Row("item menu shown (100,000 items selected)", MenuShownMs(window), "ms", "≤ 16 ms");
    // Copy chosen from the item menu, as a user does.
    QAction* copy = window.findChild<QAction*>(QStringLiteral("actCopy"));
    double copied = 0;
    // Same pattern as in MenuShownMs, with the action triggered while the menu is open. Only
    // trigger() is timed, not the opening or closing of the menu.
    QTimer::singleShot(0, [&] {
        const auto copyStart = TClock::now();
        copy->trigger();
        copied = MsSince(copyStart);
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->close();
    });
    window.Items().ShowMenu(&window.TreePanel().View(), QPoint(5, 5));
    // Read back to show that the copy arrived; the count is made outside the measured time.
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    std::printf(
        "| Copy of the selected items to the clipboard (%lld files on it) | %.0f ms | ≤ 200 ms |\n",
        clipboard ? static_cast<long long>(clipboard->urls().size()) : 0LL, copied);

    // Where a Copy's time goes.
    auto step = TClock::now();
    // Returns the time since the previous call and starts the next stretch, so the three figures
    // follow one another without a gap. A line moved across a call changes which figure it counts
    // towards.
    auto lap = [&step] {
        const double ms = MsSince(step);
        step = TClock::now();
        return ms;
    };
    std::vector<TSelectedItem> items = SelectedLocalItems(*window.Tree());
    const double collect = lap();
    // Gathering the paths counts as part of the clipboard data figure, since the lap for the
    // selection has already been taken.
    std::vector<std::string> paths;
    for (const TSelectedItem& item : items)
        paths.push_back(item.path);
    QMimeData* data = FileItemsMimeData(std::move(paths), false);
    const double formats = lap();
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    const double handOver = lap();
    std::printf(
        "| Copy, step by step: selection %.0f ms, clipboard data %.0f ms, clipboard %.0f ms |  |  "
        "|\n",
        collect, formats, handOver);
    // What a file manager pasting them asks for, made then.
    const auto pasteStart = TClock::now();
    const QByteArray uris =
        QApplication::clipboard()->mimeData()->data(QStringLiteral("text/uri-list"));
    Row("the text/uri-list of the copied items, made when a file manager asks", MsSince(pasteStart),
        "ms", "—");
    (void)uris;

    // What a delete of them leaves to the window: the records leave the
    // result on a worker, the views take the new tree.
    std::vector<std::pair<TNTFS_FILES*, PMFT_RECORD>> records;
    for (const TSelectedItem& item : SelectedLocalItems(*window.Tree()))
        records.emplace_back(item.store, item.record);
    bool removed = false;
    QObject::connect(&window.Document(), &TResultDocument::ItemsRemoved,
                     [&](const QString&) { removed = true; });
    stalls.Reset();
    const auto removeStart = TClock::now();
    window.Document().RemoveItems(std::move(records));
    // The signal alone is not enough: the refresh is over only when the document is idle again and
    // the window has a tree to show.
    RunUntil([&] { return removed && window.Document().Idle() && window.Tree(); });
    const double total = MsSince(removeStart);
    // Reads the count from the model's first row, as the view would show it, rather than from the
    // result.
    std::printf("| files left in the result | %s |  |\n",
                qPrintable(window.TreePanel()
                               .Model()
                               .index(0, 0)
                               .siblingAtColumn(TFolderTreeModel::ModelColumnOf(kTreeFiles))
                               .data()
                               .toString()));
    // Prints the count taken at the start, since the list of records was moved into RemoveItems.
    std::printf(
        "| %zu records removed from the result: longest GUI stall (whole refresh %.0f ms, on a "
        "worker but for the stall) | %.0f ms | ≤ 300 ms |\n",
        selected, total, stalls.LongestMs());
}

}  // namespace plenova::bench
