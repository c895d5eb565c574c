#include "gui/tree_view_sync.h"

#include <QSignalBlocker>
#include <QTreeView>
#include <functional>

#include "gui/node_item_model.h"

namespace plenova {

namespace {

// The view's selection model, telling the sync when a change starts by
// clearing everything: the view holds only the selected rows it shows, so
// the flags of the selected rows inside folded folders must be cleared too.
class TClearNotifyingSelectionModel : public QItemSelectionModel {
  public:
    TClearNotifyingSelectionModel(QAbstractItemModel* model, std::function<void()> clearing,
                                  std::function<void()> cleared, QObject* parent)
        : QItemSelectionModel(model, parent),
          FClearing(std::move(clearing)),
          FCleared(std::move(cleared)) {}

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override {
        if (!(command & Clear)) return QItemSelectionModel::select(selection, command);
        FClearing();
        QItemSelectionModel::select(selection, command);
        FCleared();
    }
    // Either reports the change even when the view had nothing selected of
    // its own (a click beside the rows).
    void clear() override {
        if (FResetting) return QItemSelectionModel::clear();
        FClearing();
        QItemSelectionModel::clear();
        FCleared();
    }
    // The model was reset: the flags stay, the program pushes them again.
    void reset() override {
        FResetting = true;
        QItemSelectionModel::reset();
        FResetting = false;
    }

  private:
    std::function<void()> FClearing;
    std::function<void()> FCleared;
    bool FResetting = false;
};

}  // namespace

TTreeViewSync::TTreeViewSync(QTreeView& view, TNodeItemModel& model, QObject* parent)
    : QObject(parent), FView(view), FModel(model) {
    QItemSelectionModel* replaced = view.selectionModel();
    view.setSelectionModel(new TClearNotifyingSelectionModel(
        &model, [this] { OnClearing(); }, [this] { OnCleared(); }, &view));
    delete replaced;
    QItemSelectionModel* selection = view.selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &TTreeViewSync::OnSelectionChanged);
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    connect(&view, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { OnExpansion(index, true); });
    FNewlyShownTimer.setSingleShot(true);
    connect(&FNewlyShownTimer, &QTimer::timeout, this, [this] { PushNewlyShownSelection(); });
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

void TTreeViewSync::OnClearing() {
    if (FPushing || !FModel.ShownNodes()) return;
    FModel.ShownNodes()->ClearSelection();
    FClearUnreported = true;
}

void TTreeViewSync::OnCleared() {
    if (!FClearUnreported || !FModel.ShownNodes()) return;
    FClearUnreported = false;
    emit SelectionChanged(FModel.ShownNodes()->Focused());
}

void TTreeViewSync::OnSelectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    FClearUnreported = false;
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
    const TNodeId id = TNodeItemModel::NodeOf(index);
    if (!FModel.ShownNodes()->SetExpanded(id, expanded)) {
        // Too deep to open (see kMaxOpenDepth): the view closes it again.
        FPushing = true;
        FView.collapse(index);
        FPushing = false;
        return;
    }
    if (!expanded || FModel.ShownNodes()->SelectedCount() == 0) return;
    // The rows that come into sight are given to the view together, before
    // it paints them.
    FNewlyShown.push_back(id);
    FNewlyShownTimer.start(0);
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

void TTreeViewSync::RebuildExpansion() {
    FPushing = true;
    FView.collapseAll();
    FPushing = false;
    PushExpansion();
}

void TTreeViewSync::PushExpansion() {
    const TNodeTree* nodes = FModel.ShownNodes();
    if (!nodes) return;
    FPushing = true;
    // Parents first, and only through what is expanded (hence built).
    nodes->Walk(kRootNode, [&](TNodeId id) {
        if (id == kRootNode) return true;
        const TViewNode& node = nodes->Node(id);
        const bool expanded = node.IsExpanded();
        // Leaves never open: asking the view about each would cost a hash
        // lookup per file row.
        if (!expanded && node.IsLeaf()) return false;
        const QModelIndex index = FModel.IndexOf(id);
        if (FView.isExpanded(index) != expanded) FView.setExpanded(index, expanded);
        return expanded;
    });
    FPushing = false;
}

// The view is given the selected rows it shows (the children of the root
// and of every expanded node) and finds the others in the flags when their
// folders open: Qt tests each painted cell against every range in turn.
void TTreeViewSync::CollectShownSelection(TNodeId top, QItemSelection& selection) const {
    const TNodeTree& nodes = *FModel.ShownNodes();
    const int lastColumn = FModel.columnCount() - 1;
    nodes.Walk(top, [&](TNodeId id) {
        if (id != top && !nodes.Node(id).IsExpanded()) return false;
        if (!FModel.IsBuilt(id)) return false;
        const auto children = FModel.DisplayedChildren(id);
        const QModelIndex parent = FModel.IndexOf(id);
        // Consecutive selected rows become one range, the ranges in display
        // order, so the rows at the top are found among the first ones.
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
}

void TTreeViewSync::SelectInView(const QItemSelection& selection,
                                 QItemSelectionModel::SelectionFlags command) {
    FPushing = true;
    {
        // The view would work out the screen area of every range: it
        // repaints as a whole instead.
        const QSignalBlocker quiet(FView.selectionModel());
        FView.selectionModel()->select(selection, command);
    }
    FView.viewport()->update();
    FPushing = false;
}

void TTreeViewSync::PushSelection() {
    FNewlyShown.clear();
    const TNodeTree* nodes = FModel.ShownNodes();
    if (!nodes) return;
    QItemSelection selection;
    CollectShownSelection(kRootNode, selection);
    SelectInView(selection, QItemSelectionModel::ClearAndSelect);
    FPushing = true;
    const TNodeId focused = nodes->Focused();
    FView.selectionModel()->setCurrentIndex(
        focused == kNoNode ? QModelIndex() : FModel.IndexOf(focused),
        QItemSelectionModel::NoUpdate);
    FPushing = false;
}

void TTreeViewSync::PushNewlyShownSelection() {
    const TNodeTree* nodes = FModel.ShownNodes();
    QItemSelection selection;
    for (const TNodeId id : FNewlyShown)
        if (nodes && id < nodes->Size() && nodes->Node(id).IsExpanded())
            CollectShownSelection(id, selection);
    FNewlyShown.clear();
    if (!selection.isEmpty()) SelectInView(selection, QItemSelectionModel::Select);
}

}  // namespace plenova
