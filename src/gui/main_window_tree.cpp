// The folder tree's navigation, selection totals and status panels.
#include <QAction>
#include <QApplication>

#include "gui/file_list_view.h"
#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_view.h"
#include "gui/guarded.h"
#include "gui/main_window.h"
#include "gui/status_strip.h"
#include "gui/tree_view_sync.h"
#include "gui/treemap_widget.h"

namespace plenova {

void TfrmPlenovaMain::ConnectTree() {
    connect(FTreeSync, &TTreeViewSync::SelectionChanged, this,
            Guarded([this](TNodeId node) { OnTreeSelectionChanged(node); }));
    connect(FTreeSync, &TTreeViewSync::FocusChanged, this,
            Guarded([this](TNodeId) { UpdateTreeSelectionTotals(); }));
    connect(vst, &TFolderTreeView::HoveredNodeChanged, this,
            Guarded([this](TNodeId id) { OnHoveredNode(id); }));
    connect(vst, &TFolderTreeView::SortRequested, this,
            Guarded([this](int column) { OnSortRequested(column); }));
    connect(vst, &TFolderTreeView::SelectParentKey, this, Guarded([this] {
                if (Action("actSelectParent")->isEnabled()) actSelectParentExecute();
            }));
    connect(vst, &TFolderTreeView::ReselectChildKey, this, Guarded([this] {
                if (Action("actReselectChild")->isEnabled()) actReselectChildExecute();
            }));
    connect(vst, &TFolderTreeView::FontHeightRequested, this,
            Guarded([this](int height) { SetTreeFontHeight(height); }));
    connect(vst, &TFolderTreeView::FileActivated, this, Guarded([this](TNodeId id) {
                if (Tree()) OpenPath(&Tree()->StoreOf(id), Tree()->FullPath(id));
            }));
    connect(vst, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& pos) { ShowListContextMenu(vst, pos); }));
}

void TfrmPlenovaMain::UpdateTreeSelectionTotals() {
    TFolderTree* tree = Tree();
    if (!tree) {
        sbTree->SetPanelText(0, {});
        return;
    }
    // A focused node joins an empty selection (as after keyboard moves with
    // Ctrl held); a node the user has just taken out of a selection stays out.
    const TNodeId focused = tree->Nodes().Focused();
    const bool selectFocused = focused != kNoNode && tree->Nodes().SelectedCount() == 0;
    const TSelectionTotals totals =
        selectFocused ? tree->UpdateTreeSelectionTotals() : tree->SelectionTotals();
    if (selectFocused) FTreeSync->PushSelection();
    ShowTreemapSelection();
    sbTree->SetPanelText(0, TFolderTree::SelectionTotalsText(totals, FFormat));
}

void TfrmPlenovaMain::OnTreeSelectionChanged(TNodeId node) {
    if (Tree()) {
        Tree()->SelectionChangedBy(node);
        Action("actReselectChild")->setEnabled(Tree()->CanReselectChild());
    }
    UpdateTreeSelectionTotals();
}

void TfrmPlenovaMain::OnHoveredNode(TNodeId id) {
    const TFolderTree* tree = Tree();
    sbTree->SetPanelText(1, tree && id != kNoNode ? ToQString(tree->FullPath(id)) : QString());
}

void TfrmPlenovaMain::OnSortRequested(int column) {
    if (!Tree() || FBusy != TBusy::None) return;
    // Qt follows a selection through a sort with a persistent index per
    // selected row; a large one is taken out of the view and put back from
    // the tree's flags, which do not move.
    constexpr size_t kSelectionQtFollows = 5000;
    const bool detach = Tree()->Nodes().SelectedCount() > kSelectionQtFollows;
    if (detach) FTreeSync->DetachSelection();
    const bool sorted = FTreeModel->HeaderClick(column);
    if (detach) FTreeSync->PushSelection();
    if (!sorted) return;
    FTreeSortColumn = Tree()->SortColumn();
    FTreeSortDescending = Tree()->SortDescending();
    vst->ShowSortIndicator(FTreeSortColumn, FTreeSortDescending);
    vst->viewport()->update();  // the tint follows the sort column
}

void TfrmPlenovaMain::actSelectParentExecute() {
    if (Tree() && Tree()->SelectParent()) ShowNavigatedSelection();
}

void TfrmPlenovaMain::actReselectChildExecute() {
    if (Tree() && Tree()->ReselectChild()) ShowNavigatedSelection();
}

// After Select Parent or Reselect Child: the view shows the tree's new
// selection and focus.
void TfrmPlenovaMain::ShowNavigatedSelection() {
    FTreeSync->PushToView();
    vst->ShowNode(Tree()->Nodes().Focused());
    Action("actReselectChild")->setEnabled(Tree()->CanReselectChild());
    UpdateTreeSelectionTotals();
}

void TfrmPlenovaMain::actResetTreeExpansionExecute() {
    TFolderTree* tree = Tree();
    if (!tree) return;
    vst->collapseAll();  // first: the view reports what it collapses
    tree->ResetExpansion();
    FTreeSync->PushToView();
    Action("actReselectChild")->setEnabled(false);
    UpdateTreeSelectionTotals();
    ResetZoom(true);
}

void TfrmPlenovaMain::actExpandAllExecute() {
    TFolderTree* tree = Tree();
    if (!tree) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tree->ExpandAll();
    vst->ExpandEveryFolder();
    QApplication::restoreOverrideCursor();
}

void TfrmPlenovaMain::SetListFontHeight(int height) {
    vst->SetFontHeight(height);
    vstFiles->SetFontHeight(height);
}

void TfrmPlenovaMain::SetTreeFontHeight(int height) {
    FFontHeight = height;
    SetListFontHeight(height);
    // Saved at once, as the wheel changes it.
    FConfig.Ini().WriteInteger(kMainSection, "fontheight4", height);
    FConfig.Ini().WriteInteger(kMainSection, "rowheight4", FTreeDelegate->RowHeight());
}

void TfrmPlenovaMain::UpdateTreeActions() {
    const bool loaded =
        Tree() && !Tree()->TopLevelNodes().empty() && !FScanInProgress && FBusy == TBusy::None;
    for (const char* name :
         {"actSelectParent", "actResetTreeExpansion", "actExpandAll", "actExport",
          "actExportVisible", "actExportFileTypes", "actExportTreemap"})
        Action(name)->setEnabled(loaded);
    Action("actReselectChild")->setEnabled(loaded && Tree()->CanReselectChild());
}

}  // namespace plenova
