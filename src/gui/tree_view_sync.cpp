#include "gui/tree_view_sync.h"

#include <QTreeView>

#include "gui/node_item_model.h"

namespace plenova {

TTreeViewSync::TTreeViewSync(QTreeView& view, TNodeItemModel& model, QObject* parent)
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
    TNodeTree& nodes = *FModel.ShownNodes();
    for (const QItemSelectionRange& range : ranges) {
        const TNodeId parent =
            range.parent().isValid() ? TNodeItemModel::NodeOf(range.parent()) : kRootNode;
        const auto children = FModel.DisplayedChildren(parent);
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const TNodeId id = children[size_t(row)];
            nodes.SetSelected(id, selected);
            if (selected) FModel.NodeSelected(id);
        }
    }
}

void TTreeViewSync::OnSelectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    if (FPushing || !FModel.ShownNodes()) return;
    Mirror(deselected, false);
    Mirror(selected, true);
    // The current index moves before the selection is reported.
    const TNodeId current = TNodeItemModel::NodeOf(FView.selectionModel()->currentIndex());
    FModel.ShownNodes()->SetFocused(current);
    emit SelectionChanged(current);
}

void TTreeViewSync::OnCurrentChanged(const QModelIndex& current) {
    if (FPushing || !FModel.ShownNodes()) return;
    const TNodeId id = TNodeItemModel::NodeOf(current);
    FModel.ShownNodes()->SetFocused(id);
    emit FocusChanged(id);
}

void TTreeViewSync::OnExpansion(const QModelIndex& index, bool expanded) {
    if (FPushing || !FModel.ShownNodes()) return;
    FModel.ShownNodes()->SetExpanded(TNodeItemModel::NodeOf(index), expanded);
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
    const TNodeTree* nodes = FModel.ShownNodes();
    if (!nodes) return;
    FPushing = true;
    // Parents first, and only through what is expanded (hence built).
    nodes->Walk(kRootNode, [&](TNodeId id) {
        if (id == kRootNode) return true;
        const bool expanded = nodes->Node(id).IsExpanded();
        const QModelIndex index = FModel.IndexOf(id);
        if (FView.isExpanded(index) != expanded) FView.setExpanded(index, expanded);
        return expanded;
    });
    FPushing = false;
}

void TTreeViewSync::PushSelection() {
    const TNodeTree* nodes = FModel.ShownNodes();
    if (!nodes) return;
    // Consecutive selected rows of one parent become one range, the ranges
    // in display order: the view tests a row against the ranges in turn, so
    // the rows at the top of the list are found among the first ones.
    QItemSelection selection;
    const int lastColumn = FModel.columnCount() - 1;
    nodes->Walk(kRootNode, [&](TNodeId id) {
        if (!FModel.IsBuilt(id)) return false;
        const auto children = FModel.DisplayedChildren(id);
        const QModelIndex parent = FModel.IndexOf(id);
        for (size_t row = 0; row < children.size();) {
            if (!nodes->Node(children[row]).IsSelected()) {
                ++row;
                continue;
            }
            size_t end = row + 1;
            while (end < children.size() && nodes->Node(children[end]).IsSelected())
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
    const TNodeId focused = nodes->Focused();
    model->setCurrentIndex(focused == kNoNode ? QModelIndex() : FModel.IndexOf(focused),
                           QItemSelectionModel::NoUpdate);
    FPushing = false;
}

}  // namespace plenova
