// One truth for selection, focus and expansion of the folder tree. The user
// changes them in the view (QItemSelectionModel, QTreeView); this class
// mirrors every such change into the tree's node flags, which the totals,
// Select Parent, the view state and the treemap read. The program changes
// the flags through TFolderTree and then calls PushToView, which makes the
// view show them. No other code writes either side.
#pragma once

#include <QItemSelection>
#include <QObject>

#include "views/node_tree.h"

namespace plenova {

class TFolderTreeView;
class TFolderTreeModel;

class TTreeViewSync : public QObject {
    Q_OBJECT
  public:
    TTreeViewSync(TFolderTreeView& view, TFolderTreeModel& model, QObject* parent = nullptr);

    // Makes the view expand, select and focus what the tree's flags say.
    void PushToView();
    void PushExpansion();
    void PushSelection();
    // Empties the view's selection and leaves the tree's flags as they are
    // (before a change the flags survive better than the view's ranges).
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

    TFolderTreeView& FView;
    TFolderTreeModel& FModel;
    bool FPushing = false;
};

}  // namespace plenova
