// One truth for selection, focus and expansion of a result list. The user
// changes them in the view (QItemSelectionModel, QTreeView); this class
// mirrors every such change into the nodes' flags, which the totals, Select
// Parent, the view state and the treemap read. The program changes the flags
// (through TFolderTree, TFileList) and then calls PushToView, which makes the
// view show them. No other code writes either side. The view holds only the
// selected rows it shows; the others are in the flags alone until their
// folder opens.
#pragma once

#include <QItemSelection>
#include <QObject>
#include <QTimer>
#include <vector>

#include "views/node_tree.h"

class QTreeView;

namespace plenova {

class TNodeItemModel;

class TTreeViewSync : public QObject {
    Q_OBJECT
  public:
    // The view must already show model (its selection model is the one
    // followed).
    TTreeViewSync(QTreeView& view, TNodeItemModel& model, QObject* parent = nullptr);

    // Makes the view expand, select and focus what the nodes' flags say.
    void PushToView();
    void PushExpansion();
    // Folds everything in the view, then opens what the flags say: cheaper
    // than following many collapsed folders one by one.
    void RebuildExpansion();
    void PushSelection();
    // Empties the view's selection and leaves the flags as they are (before
    // a change the flags survive better than the view's ranges).
    void DetachSelection();

  signals:
    // The selection changed in the view; node is the current node (kNoNode
    // when none).
    void SelectionChanged(TNodeId node);
    void FocusChanged(TNodeId node);

  private:
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnCurrentChanged(const QModelIndex& current);
    void OnExpansion(const QModelIndex& index, bool expanded);
    void Mirror(const QItemSelection& ranges, bool selected);
    void OnClearing();
    void OnCleared();
    void CollectShownSelection(TNodeId top, QItemSelection& selection) const;
    void SelectInView(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command);
    void PushNewlyShownSelection();

    QTreeView& FView;
    TNodeItemModel& FModel;
    bool FPushing = false;
    // The flags were cleared and the view has not reported a change yet.
    bool FClearUnreported = false;
    // Expanded nodes whose shown rows the view has not been given yet.
    std::vector<TNodeId> FNewlyShown;
    QTimer FNewlyShownTimer;
};

}  // namespace plenova
