#include "gui/item_commands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "gui/guarded.h"
#include "views/view_source.h"

namespace plenova {

TItemCommands::TItemCommands(TResultDocument& document, const TWindowActions& actions,
                             QWidget& window)
    : QObject(&window), FDocument(document), FActions(actions), FWindow(window) {
    connect(actions.copyPath, &QAction::triggered, this, Guarded([this] { CopyPaths(); }));
}

void TItemCommands::ShowMenu(QAbstractItemView* view, const QPoint& pos) {
    const TWindowActions& a = FActions;
    QMenu menu(&FWindow);
    menu.setObjectName(QStringLiteral("pmItems"));
    menu.addActions({a.copyPath, a.exportVisible, a.exportResult});
    menu.addSeparator();
    menu.addActions({a.selectParent, a.reselectChild, a.expandAll, a.resetTreeExpansion});
    menu.exec(view->viewport()->mapToGlobal(pos));
}

void TItemCommands::ShowMenuAt(QAbstractItemView* view, const QPoint& pos) {
    const QModelIndex index = view->indexAt(pos);
    QItemSelectionModel* selection = view->selectionModel();
    if (index.isValid() && !selection->isSelected(index))
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (index.isValid()) selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    ShowMenu(view, pos);
}

void TItemCommands::Open(const TNTFS_FILES* store, const std::u16string& path) {
    if (!store || !FDoubleClickOpens || !HasLocalPaths(*store)) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
}

void TItemCommands::CopyPaths() {
    const TFolderTree* tree = FDocument.Tree();
    QStringList paths;
    if (tree)
        for (TNodeId id : tree->Nodes().SelectedNodes())
            paths << ToQString(tree->FullPath(id));
    if (!paths.isEmpty()) QApplication::clipboard()->setText(paths.join(u'\n'));
}

}  // namespace plenova
