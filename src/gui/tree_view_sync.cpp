#include "gui/tree_view_sync.h"

#include "gui/folder_tree_model.h"
#include "gui/folder_tree_view.h"

namespace plenova {

TTreeViewSync::TTreeViewSync(TFolderTreeView& view, TFolderTreeModel& model, QObject* parent)
    : QObject(parent), FView(view), FModel(model) {
    QItemSelectionModel* selection = view.selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &TTreeViewSync::OnSelectionChanged);
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    connect(&view, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { OnExpansion(index, true); });
    connect(&view, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { OnExpansion(index, false); });
}

void TTreeViewSync::Mirror(const QItemSelection& ranges, bool selected) {
    TFolderTree* tree = FModel.Tree();
    for (const QItemSelectionRange& range : ranges) {
        const TNodeId parent =
            range.parent().isValid() ? TFolderTreeModel::NodeOf(range.parent()) : kRootNode;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const TNodeId id = tree->ChildAt(parent, uint32_t(row));
            tree->Nodes().SetSelected(id, selected);
            // A selected group stands for its files: they must exist.
            if (selected && tree->Nodes().Node(id).IsGroup()) tree->ChildCount(id);
        }
    }
}

void TTreeViewSync::OnSelectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    if (FPushing || !FModel.Tree()) return;
    Mirror(deselected, false);
    Mirror(selected, true);
    // The current index moves before the selection is reported.
    FModel.Tree()->Nodes().SetFocused(
        TFolderTreeModel::NodeOf(FView.selectionModel()->currentIndex()));
    emit SelectionChanged(TFolderTreeModel::NodeOf(FView.selectionModel()->currentIndex()));
}

void TTreeViewSync::OnCurrentChanged(const QModelIndex& current) {
    if (FPushing || !FModel.Tree()) return;
    const TNodeId id = TFolderTreeModel::NodeOf(current);
    FModel.Tree()->Nodes().SetFocused(id);
    emit FocusChanged(id);
}

void TTreeViewSync::OnExpansion(const QModelIndex& index, bool expanded) {
    if (FPushing || !FModel.Tree()) return;
    FModel.Tree()->Nodes().SetExpanded(TFolderTreeModel::NodeOf(index), expanded);
}

void TTreeViewSync::PushToView() {
    PushExpansion();
    PushSelection();
}

void TTreeViewSync::DetachSelection() {
    FPushing = true;
    FView.selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
    FPushing = false;
}

void TTreeViewSync::PushExpansion() {
    const TFolderTree* tree = FModel.Tree();
    if (!tree) return;
    FPushing = true;
    const TNodeTree& nodes = tree->Nodes();
    // Parents first, and only through what is expanded (hence built).
    nodes.Walk(kRootNode, [&](TNodeId id) {
        if (id == kRootNode) return true;
        const bool expanded = nodes.Node(id).IsExpanded();
        const QModelIndex index = FModel.IndexOf(id);
        if (FView.isExpanded(index) != expanded) FView.setExpanded(index, expanded);
        return expanded;
    });
    FPushing = false;
}

void TTreeViewSync::PushSelection() {
    const TFolderTree* tree = FModel.Tree();
    if (!tree) return;
    // Consecutive selected rows of one parent become one range, the ranges
    // in display order: the view tests a row against the ranges in turn, so
    // the rows at the top of the list are found among the first ones.
    const TNodeTree& nodes = tree->Nodes();
    QItemSelection selection;
    const int lastColumn = kTreeColumnCount - 1;
    nodes.Walk(kRootNode, [&](TNodeId id) {
        if ((nodes.Node(id).Flags & TViewNode::kUnbuilt) != 0) return false;
        const auto children = tree->Children(id);  // sorted; built already
        const QModelIndex parent = FModel.IndexOf(id);
        for (size_t row = 0; row < children.size();) {
            if (!nodes.Node(children[row]).IsSelected()) {
                ++row;
                continue;
            }
            size_t end = row + 1;
            while (end < children.size() && nodes.Node(children[end]).IsSelected())
                ++end;
            selection.append(QItemSelectionRange(FModel.index(int(row), 0, parent),
                                                 FModel.index(int(end - 1), lastColumn, parent)));
            row = end;
        }
        return true;
    });
    FPushing = true;
    QItemSelectionModel* model = FView.selectionModel();
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    const TNodeId focused = nodes.Focused();
    model->setCurrentIndex(focused == kNoNode ? QModelIndex() : FModel.IndexOf(focused),
                           QItemSelectionModel::NoUpdate);
    FPushing = false;
}

}  // namespace plenova
