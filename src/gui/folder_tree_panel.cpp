/*
 * Joins the result document's folder tree to the view that shows it, and keeps selection,
 * expansion, sort order and status texts in step between them. The tree's node flags are the
 * reference: most commands change the flags first, then have FSync push them to the view, then
 * notify the document so that its listeners follow. User actions in the view travel the other way,
 * through the signals wired in Connect. When the document replaces its tree, OnAboutToChange takes
 * the old one out of the model and OnChanged puts the new one in. The panel keeps its own sort
 * column and direction, which outlast each tree.
 */
#include "gui/folder_tree_panel.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>

#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_view.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/header_columns.h"
#include "gui/status_strip.h"
#include "gui/tree_view_sync.h"
#include "views/sort_option.h"

namespace plenova {

namespace {

// Design widths of the tree's columns by column index.
constexpr int kColumnWidths[kTreeColumnCount] = {320, 110, 90, 70, 150, 70, 70, 70,
                                                 90,  95,  80, 80, 90,  90, 80};
// In the order they are put in beside the size.
constexpr TTreeColumn kChangeColumns[] = {kTreeChange, kTreeChangePercent, kTreeBefore};

bool IsChangeColumn(TTreeColumn column) {
    return std::find(std::begin(kChangeColumns), std::end(kChangeColumns), column) !=
           std::end(kChangeColumns);
}

// Turns a tree column number into the header's logical section, which is the model column; -1 if
// the model has no such column. The header helpers get it as their mapping when widths are applied
// and read.
int Section(int column) {
    return TFolderTreeModel::ModelColumnOf(static_cast<TTreeColumn>(column));
}

// Qt follows a selection through a sort with a persistent index per
// selected row; a larger one is taken out of the view and put back from the
// tree's flags, which do not move.
constexpr size_t kSelectionQtFollows = 5000;

}  // namespace

// The view and status strip are children of the parent widget, the model, delegate and sync object
// children of this panel. Connect comes last because it uses the view and FSync.
TFolderTreePanel::TFolderTreePanel(TResultDocument& document, const TWindowActions& actions,
                                   TConfiguration& config, const TSizeFormat& format,
                                   TItemIcons& icons, QWidget* parent)
    : QObject(parent), FDocument(document), FActions(actions), FConfig(config), FFormat(format) {
    FView = new TFolderTreeView(parent);
    FModel = new TFolderTreeModel(format, icons, this);
    FDelegate = new TFolderTreeDelegate(*FModel, this);
    FView->SetFolderModel(FModel, FDelegate);
    FSync = new TTreeViewSync(*FView, *FModel, this);
    FStatus = new TStatusStrip(QStringLiteral("sbTree"),
                               {Tr("Selected files"), Tr("Path under the mouse")}, parent);
    FStatus->SetPanelWidths({ScaledPixels(parent, 450)});
    Connect();
}

// A change of focus only notifies the document; the totals are then updated through the document's
// SelectionChanged, the same way as for changes made by code.
void TFolderTreePanel::Connect() {
    connect(FSync, &TTreeViewSync::SelectionChanged, this,
            Guarded([this](TNodeId node) { OnViewSelectionChanged(node); }));
    connect(FSync, &TTreeViewSync::FocusChanged, this,
            Guarded([this](TNodeId) { FDocument.NotifySelectionChanged(); }));
    connect(FView, &TFolderTreeView::HoveredNodeChanged, this, Guarded([this](TNodeId id) {
                const TFolderTree* tree = FDocument.Tree();
                SetHoverText(tree && id != kNoNode ? ToQString(tree->FullPath(id)) : QString());
            }));
    connect(FView, &TFolderTreeView::SortRequested, this,
            Guarded([this](int column) { OnSortRequested(column); }));
    // The key arrives from the view and not through the action, so the action's enabled state has
    // to be tested here.
    connect(FView, &TFolderTreeView::SelectParentKey, this, Guarded([this] {
                if (FActions.selectParent->isEnabled()) SelectParent();
            }));
    connect(FView, &TFolderTreeView::ReselectChildKey, this, Guarded([this] {
                if (FActions.reselectChild->isEnabled()) ReselectChild();
            }));
    connect(FView, &TFolderTreeView::ExpandBelowKey, this,
            Guarded([this](TNodeId node) { ExpandBelow(node); }));
    connect(FView, &TFolderTreeView::FontHeightRequested, this,
            &TFolderTreePanel::FontHeightRequested);
    connect(FView, &TFolderTreeView::FileActivated, this, Guarded([this](TNodeId id) {
                if (const TFolderTree* tree = FDocument.Tree())
                    emit OpenRequested(&tree->StoreOf(id), tree->FullPath(id));
            }));
    connect(FView, &QWidget::customContextMenuRequested, this,
            &TFolderTreePanel::ContextMenuRequested);
    connect(FActions.selectParent, &QAction::triggered, this, Guarded([this] { SelectParent(); }));
    connect(FActions.reselectChild, &QAction::triggered, this,
            Guarded([this] { ReselectChild(); }));
    connect(FActions.resetTreeExpansion, &QAction::triggered, this,
            Guarded([this] { ResetExpansion(); }));
    connect(FActions.expandAll, &QAction::triggered, this, Guarded([this] { ExpandAll(); }));
    connect(&FDocument, &TResultDocument::AboutToChange, this,
            [this](TResultChange why) { OnAboutToChange(why); });
    connect(&FDocument, &TResultDocument::Changed, this,
            Guarded([this](TResultChange) { OnChanged(); }));
    connect(&FDocument, &TResultDocument::SelectionChanged, this,
            Guarded([this] { UpdateSelectionTotals(); }));
}

// What was open and selected is opened again in the new tree before it
// comes (by the scan's finishing thread, by the filter's worker): the view
// only shows what the flags say.
void TFolderTreePanel::OnAboutToChange(TResultChange why) {
    // The view keeps its place at the same row over the tree the disk's
    // changes or a removal load.
    FKeptTop = {};
    // The disk's changes are read quietly: the tree stays on screen meanwhile.
    if (FDocument.ApplyingDiskChanges()) FView->HoldPicture(true);
    // Must run while the model still has its tree: after SetTree(nullptr) there are no rows and
    // indexAt finds nothing. The row is kept as an address, not as a node id, so that OnChanged
    // can look it up in another tree.
    if (const TFolderTree* tree = FDocument.Tree();
        tree && (FDocument.ApplyingDiskChanges() || FDocument.Removing()))
        if (const QModelIndex top = FView->indexAt(QPoint(1, 1)); top.isValid())
            FKeptTop = AddressOf(*tree, TFolderTreeModel::NodeOf(top));
    FModel->SetTree(nullptr);
    // For other changes the old texts stay on the strip, and OnChanged replaces the totals once
    // the new tree is in.
    if (why != TResultChange::Cleared) return;
    FStatus->SetPanelText(0, {});
    FStatus->SetPanelText(1, {});
}

// The held picture is released before the test for a tree, so a change that brings none does not
// leave the old picture on screen.
void TFolderTreePanel::OnChanged() {
    FView->HoldPicture(false);
    TFolderTree* tree = FDocument.Tree();
    if (!tree) return;
    // Comes before the sort test because it may change FSortColumn: if the last tree was sorted by
    // Change and this one has no comparison, the order falls back to Allocated and the tree is
    // sorted by that below.
    ShowChangeColumns(tree->Comparison() != nullptr);
    // Loaded in the view's order, unless the view's order changed meanwhile.
    if (tree->SortColumn() != FSortColumn || tree->SortDescending() != FSortDescending)
        tree->SetSort(FSortColumn, FSortDescending);
    // The tree is sorted by now, so the view gets its rows in the final order and has no
    // persistent indexes to move.
    FModel->SetTree(tree);
    FView->ShowSortIndicator(FSortColumn, FSortDescending);
    FSync->PushToView();
    // The exchange empties FKeptTop, so a kept row is used for one change only. If no node has
    // that address in the new tree, the first selected node is shown instead.
    if (const TNodeId top = FindAddress(*tree, std::exchange(FKeptTop, {})); top != kNoNode) {
        FView->scrollTo(FModel->IndexOf(top), QAbstractItemView::PositionAtTop);
    } else {
        const auto selected = tree->Nodes().SelectedNodes();
        if (!selected.empty()) FView->ShowNode(selected.front());
    }
    emit NavigationChanged();
    UpdateSelectionTotals();
}

void TFolderTreePanel::UpdateSelectionTotals() {
    TFolderTree* tree = FDocument.Tree();
    if (!tree) {
        FStatus->SetPanelText(0, {});
        return;
    }
    // A focused node joins an empty selection (as after keyboard moves with
    // Ctrl held); a node the user has just taken out of a selection stays out.
    const TNodeId focused = tree->Nodes().Focused();
    // With two nodes selected, a Ctrl click that drops one leaves it focused, but the count is
    // still 1, so it is not selected again. Only at a count of 0 does the focused node join, and
    // the view must then be told of it.
    const bool selectFocused = focused != kNoNode && tree->Nodes().SelectedCount() == 0;
    const TSelectionTotals totals =
        selectFocused ? tree->UpdateTreeSelectionTotals() : tree->SelectionTotals();
    if (selectFocused) FSync->PushSelection();
    FStatus->SetPanelText(0, TFolderTree::SelectionTotalsText(totals, FFormat));
}

void TFolderTreePanel::SetHoverText(const QString& text) {
    FStatus->SetPanelText(1, text);
}

// The tree hears of the change first, so that listeners to both signals find it up to date.
void TFolderTreePanel::OnViewSelectionChanged(TNodeId node) {
    if (TFolderTree* tree = FDocument.Tree()) tree->SelectionChangedBy(node);
    emit NavigationChanged();
    FDocument.NotifySelectionChanged();
}

void TFolderTreePanel::OnSortRequested(int column) {
    if (!FDocument.Tree() || !FDocument.Idle()) return;
    // With 5000 selected nodes Qt still carries the selection through the sort; from 5001 on it is
    // detached.
    const bool detach = FDocument.Tree()->Nodes().SelectedCount() > kSelectionQtFollows;
    if (detach) FSync->DetachSelection();
    const bool sorted = FModel->HeaderClick(column);
    // Stands before the early return: a detached selection has to come back even if the click
    // sorted nothing.
    if (detach) FSync->PushSelection();
    if (!sorted) return;
    // The tree decides which column and direction a click leads to, so both are read back from it.
    // The document gets them for the trees it loads later.
    FSortColumn = FDocument.Tree()->SortColumn();
    FSortDescending = FDocument.Tree()->SortDescending();
    FDocument.SetTreeOrder(FSortColumn, FSortDescending);
    FView->ShowSortIndicator(FSortColumn, FSortDescending);
    FView->viewport()->update();  // the tint follows the sort column
}

// --- what the treemap and the file types ask ---

void TFolderTreePanel::Reveal(TNodeId node, bool alone) {
    // Needs a tree with at least one top-level node, as front() is taken unchecked. The open
    // folders are closed first, then the parents of the node are opened from the inside out; the
    // node itself is not opened. For a file in A/B that means B, then A.
    TFolderTree& tree = *FDocument.Tree();
    TNodeTree& nodes = tree.Nodes();
    if (alone) nodes.ClearSelection();
    const TNodeId first = tree.TopLevelNodes().front();
    nodes.Walk(first, [&](TNodeId id) {
        // A closed folder ends the walk on that branch, so only open folders reached through open
        // ones are closed.
        if (!nodes.Node(id).IsExpanded()) return false;
        nodes.SetExpanded(id, false);
        return true;
    });
    for (TNodeId up = nodes.Node(node).Parent; up != kRootNode && up != kNoNode;
         up = nodes.Node(up).Parent)
        nodes.SetExpanded(up, true);
    FSync->RebuildExpansion();
    // This toggles: after the clearing for alone the node ends up selected, but without alone a
    // second call on a selected node takes it out of the selection.
    nodes.SetSelected(node, !nodes.Node(node).IsSelected());
    nodes.SetFocused(node);
    tree.SelectionChangedBy(node);
    FSync->PushSelection();
    FView->ShowNode(node);
    FDocument.NotifySelectionChanged();
}

// Needs a tree. Unlike Reveal it closes no folders and never toggles, and it scrolls to the node
// only on request.
void TFolderTreePanel::SelectOnly(TNodeId node, bool show) {
    TNodeTree& nodes = FDocument.Tree()->Nodes();
    nodes.ClearSelection();
    nodes.SetSelected(node, true);
    nodes.SetFocused(node);
    FSync->PushSelection();
    FDocument.NotifySelectionChanged();
    if (show) FView->ShowNode(node);
}

// Opens the node only if it is still closed, and repaints in any case, even with no tree or no
// node.
void TFolderTreePanel::ShowOpened(TNodeId node) {
    TFolderTree* tree = FDocument.Tree();
    if (tree && node != kNoNode && !tree->Nodes().Node(node).IsExpanded()) {
        tree->Nodes().SetExpanded(node, true);
        FSync->PushExpansion();
    }
    FView->viewport()->update();
}

void TFolderTreePanel::SelectFilesOfExtensions(const QStringList& extensions) {
    TFolderTree* tree = FDocument.Tree();
    if (!tree || !FDocument.Idle()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::u16string> wanted;
    for (const QString& extension : extensions)
        wanted.push_back(extension.toStdU16String());
    tree->SelectFilesOfExtensions(wanted);
    // With a focused node left, extensions that match no file would give an empty selection, and
    // UpdateSelectionTotals would then select that node.
    tree->Nodes().SetFocused(kNoNode);
    FSync->PushSelection();
    FDocument.NotifySelectionChanged();
    QApplication::restoreOverrideCursor();
}

// --- navigation ---

void TFolderTreePanel::SelectParent() {
    // The view is left alone when the tree reports that there was nowhere to go.
    if (FDocument.Tree() && FDocument.Tree()->SelectParent()) ShowNavigatedSelection();
}

void TFolderTreePanel::ReselectChild() {
    if (FDocument.Tree() && FDocument.Tree()->ReselectChild()) ShowNavigatedSelection();
}

// After Select Parent or Reselect Child: the view shows the tree's new
// selection and focus.
void TFolderTreePanel::ShowNavigatedSelection() {
    FSync->PushToView();
    FView->ShowNode(FDocument.Tree()->Nodes().Focused());
    emit NavigationChanged();
    FDocument.NotifySelectionChanged();
}

void TFolderTreePanel::ResetExpansion() {
    TFolderTree* tree = FDocument.Tree();
    if (!tree) return;
    FView->collapseAll();  // first: the view reports what it collapses
    // Had this run before the collapse, the view's reports would close again the folders it opens.
    tree->ResetExpansion();
    FSync->PushToView();
    emit NavigationChanged();
    FDocument.NotifySelectionChanged();
    emit ExpansionReset();
}

void TFolderTreePanel::ExpandAll() {
    TFolderTree* tree = FDocument.Tree();
    if (!tree) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // False means that some folders were too deep to open. The view still shows the others, and
    // the notice waits until the wait cursor is gone.
    const bool all = tree->ExpandAll();
    FView->ExpandEveryFolder();
    QApplication::restoreOverrideCursor();
    if (!all) emit Notice(TooDeepText());
}

void TFolderTreePanel::ExpandBelow(TNodeId node) {
    TFolderTree* tree = FDocument.Tree();
    if (!tree || node == kNoNode) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool all = true;
    tree->Walk(node, [&](TNodeId id) {
        if (!tree->HasChildren(id)) return false;
        // SetExpanded stands left of the && on purpose: the other way round, the first folder that
        // could not be opened would keep all later ones from being tried. The walk does not go
        // below a folder that stayed closed.
        all = tree->Nodes().SetExpanded(id, true) && all;
        return tree->Nodes().Node(id).IsExpanded();
    });
    FSync->PushExpansion();
    QApplication::restoreOverrideCursor();
    if (!all) emit Notice(TooDeepText());
}

QString TFolderTreePanel::TooDeepText() const {
    return Tr("Folders deeper than %1 levels stay closed")
        .arg(CountText(kMaxOpenDepth, FFormat.locale));
}

// --- settings ---

void TFolderTreePanel::SetListLook(bool dragOut, bool alternateRows, bool horizontalLines) {
    FView->SetDragOut(dragOut);
    FDelegate->SetAlternateRows(alternateRows);
    FDelegate->SetHorizontalLines(horizontalLines);
    FView->viewport()->update();
}

void TFolderTreePanel::ApplyState(const TWindowState& state, const TCommandLine& commandLine) {
    SetListLook(state.enabledragdrop, state.altrowcolors > 0, state.showhorizontallines > 0);
    ApplyHeaderColumns(FView->header(), state.treeColumns, kColumnWidths, Section,
                       {kTreePermissions, kTreeOwner, kTreeGroup});
    // No scan is compared at the start: the change columns wait for one.
    FShowingChanges = true;
    // ShowChangeColumns returns at once if the state is the same, so FShowingChanges was set to
    // true to make this call really hide the columns.
    ShowChangeColumns(false);
    // A saved column wins over the command line: with Size saved, the tree sorts by size,
    // descending, and sortby is ignored. A saved change column is passed over, since nothing is
    // compared yet, and sortby gets its turn; without a usable one the current order stays.
    if (state.treeSortColumn && !IsChangeColumn(static_cast<TTreeColumn>(*state.treeSortColumn))) {
        FSortColumn = static_cast<TTreeColumn>(*state.treeSortColumn);
        FSortDescending = true;
    } else if (const auto sort = TreeSortOfOption(commandLine.Integer("sortby"));
               commandLine.Given("sortby") && sort) {
        std::tie(FSortColumn, FSortDescending) = *sort;
    }
    FDocument.SetTreeOrder(FSortColumn, FSortDescending);
    FView->ShowSortIndicator(FSortColumn, FSortDescending);
}

// The change columns show while the scan is compared (beside the sizes the
// first time), and go when it no longer is; in between the user may hide them.
void TFolderTreePanel::ShowChangeColumns(bool shown) {
    // OnChanged calls this for every new tree. The early return keeps a change column hidden that
    // the user has hidden while comparisons go on.
    if (shown == FShowingChanges) return;
    FShowingChanges = shown;
    QHeaderView* header = FView->header();
    int after = header->visualIndex(Section(kTreeSize));
    // In the model's own order Size is at 2, Group at 11 and the change columns at 12 to 14.
    // Change moves to 3, Change % to 4 and Before to 5, each right after the one before. A column
    // already left of Group stays where it is, and the next one follows it.
    for (const TTreeColumn column : kChangeColumns) {
        const int section = Section(column);
        header->setSectionHidden(section, !shown);
        if (!shown) continue;
        // Far to the right (where the columns added last are), they would
        // not be seen: beside the size.
        if (header->visualIndex(section) > header->visualIndex(Section(kTreeGroup)))
            header->moveSection(header->visualIndex(section), after + 1);
        after = header->visualIndex(section);
    }
    // The tree must not stay sorted by a column that is no longer seen. Only the order is set
    // here; OnChanged sorts the tree by it afterwards.
    if (!shown && IsChangeColumn(FSortColumn)) {
        FSortColumn = kTreeAllocated;
        FSortDescending = true;
        FDocument.SetTreeOrder(FSortColumn, FSortDescending);
        FView->ShowSortIndicator(FSortColumn, FSortDescending);
    }
}

void TFolderTreePanel::SaveState(TWindowState& state) const {
    ReadHeaderColumns(FView->header(), state.treeColumns, Section);
    // Only the column is saved, not the direction; ApplyState restores it as descending.
    state.treeSortColumn = FSortColumn;
}

}  // namespace plenova
