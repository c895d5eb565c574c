// The folder tree's list control: the shared list behaviour plus keypad "/"
// and "*" for Select Parent and Reselect Child (taken before the view's own
// expand keys), Select All and Expand All that stay fast at a million rows.
#pragma once

#include "gui/result_list_view.h"
#include "views/folder_tree.h"

namespace plenova {

class TFolderTreeModel;
class TFolderTreeDelegate;

class TFolderTreeView : public TResultListView {
    Q_OBJECT
  public:
    explicit TFolderTreeView(QWidget* parent = nullptr);

    void SetFolderModel(TFolderTreeModel* model, TFolderTreeDelegate* delegate);
    TFolderTreeModel* FolderModel() const { return FModel; }
    void ShowSortIndicator(TTreeColumn column, bool descending);
    // Selects every row shown: one range per expanded folder, where the
    // view's own would build and drop a persistent index per row.
    void selectAll() override;
    // Expands every node that has children. The view's own expandAll keeps a
    // persistent index for every row, children or not; a million of them
    // make every later sort take seconds.
    void ExpandEveryFolder();

  signals:
    void SelectParentKey();
    void ReselectChildKey();
    // "*" on the keyboard: every folder below the node opened.
    void ExpandBelowKey(plenova::TNodeId node);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool IsFolder(TNodeId id) const override;

  private:
    TFolderTreeModel* FModel = nullptr;
};

}  // namespace plenova
