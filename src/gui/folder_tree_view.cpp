/*
 * Works out selection and expansion for the folder list from the tree behind the model instead of
 * from the view's rows. SetFolderModel has to come first: without a model, or while the model has
 * no tree, selectAll and ExpandEveryFolder do nothing. The navigation keys only emit signals, so
 * their effect lies with the connected slots.
 */
#include "gui/folder_tree_view.h"

#include <QKeyEvent>

#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_model.h"
#include "gui/gui_text.h"

namespace plenova {

TFolderTreeView::TFolderTreeView(QWidget* parent)
    : TResultListView(QStringLiteral("vst"), Tr("Folder tree"), parent) {
    setExpandsOnDoubleClick(true);
}

void TFolderTreeView::SetFolderModel(TFolderTreeModel* model, TFolderTreeDelegate* delegate) {
    FModel = model;
    SetNodeModel(model, delegate);
}

void TFolderTreeView::ShowSortIndicator(TTreeColumn column, bool descending) {
    ShowSortIndicatorAt(TFolderTreeModel::ModelColumnOf(column), descending);
}

bool TFolderTreeView::IsFolder(TNodeId id) const {
    return FModel && FModel->Tree() && FModel->Tree()->Record(id).IsFolder();
}

void TFolderTreeView::selectAll() {
    if (!FModel || !FModel->Tree() || !selectionModel()) return;
    TFolderTree& tree = *FModel->Tree();
    const int lastColumn = FModel->columnCount() - 1;
    QItemSelection selection;
    // The shown rows are the children of the root and of every expanded
    // node below it; only built nodes can be expanded.
    tree.Nodes().Walk(kRootNode, [&](TNodeId id) {
        // False keeps the walk out of a closed node, so an expanded folder inside a closed one
        // adds no rows to the selection.
        if (id != kRootNode && !tree.Nodes().Node(id).IsExpanded()) return false;
        const int rows = static_cast<int>(tree.ChildCount(id));
        if (rows == 0) return true;
        const QModelIndex parent = FModel->IndexOf(id);
        // One range covers all children of a parent across every column: 500 children give the
        // single range of rows 0 to 499.
        selection.append(QItemSelectionRange(FModel->index(0, 0, parent),
                                             FModel->index(rows - 1, lastColumn, parent)));
        return true;
    });
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TFolderTreeView::ExpandEveryFolder() {
    if (!FModel || !FModel->Tree()) return;
    TFolderTree& tree = *FModel->Tree();
    // While a layout is pending, expand() only records the row: the view is
    // laid out once at the end.
    scheduleDelayedItemsLayout();
    tree.Walk(kRootNode, [&](TNodeId id) {
        if (id == kRootNode) return true;
        // A node at kMaxOpenDepth stays closed and nothing below it is visited, so the deepest
        // node opened has depth kMaxOpenDepth - 1.
        if (tree.Nodes().Node(id).Depth >= kMaxOpenDepth) return false;
        if (tree.HasChildren(id)) expand(FModel->IndexOf(id));
        return true;
    });
    executeDelayedItemsLayout();
}

void TFolderTreeView::keyPressEvent(QKeyEvent* event) {
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    // The keypad tests must precede the plain "*" test, which checks no modifiers. Ctrl with the
    // keypad's "*" falls through to it and expands below the current node.
    if (keypad && !ctrl && event->key() == Qt::Key_Slash) {
        emit SelectParentKey();
        return;
    }
    if (keypad && !ctrl && event->key() == Qt::Key_Asterisk) {
        emit ReselectChildKey();
        return;
    }
    // The view's own "*" opens everything below without a bound.
    if (event->key() == Qt::Key_Asterisk) {
        emit ExpandBelowKey(TNodeItemModel::NodeOf(currentIndex()));
        return;
    }
    TResultListView::keyPressEvent(event);
}

}  // namespace plenova
