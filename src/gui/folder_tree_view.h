// The folder tree's list control: a QTreeView with the window's keys (keypad
// "/" and "*" for Select Parent and Reselect Child, taken before the view's
// own expand keys; Ctrl with keypad + or − does nothing), Ctrl + wheel for
// the font height, the path under the mouse, header clicks that sort by
// the tree's rules, and drag out of files of this machine.
#pragma once

#include <QTreeView>

#include "views/folder_tree.h"

namespace plenova {

class TFolderTreeModel;
class TFolderTreeDelegate;

class TFolderTreeView : public QTreeView {
    Q_OBJECT
  public:
    explicit TFolderTreeView(QWidget* parent = nullptr);

    void SetFolderModel(TFolderTreeModel* model, TFolderTreeDelegate* delegate);
    TFolderTreeModel* FolderModel() const { return FModel; }
    // The list font's height in pixels at 96 dots per inch (11-50) and the
    // row height that follows from it.
    void SetFontHeight(int height);
    int FontHeight() const { return FFontHeight; }
    // Shows the sort column's glyph in the header.
    void ShowSortIndicator(TTreeColumn column, bool descending);
    // Scrolls the node into view and makes it the current row.
    void ShowNode(TNodeId id);
    void SetDragOut(bool enabled);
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
    // Ctrl + wheel asked for this font height (already limited to 11-50).
    void FontHeightRequested(int height);
    // The node under the mouse, kNoNode when none.
    void HoveredNodeChanged(TNodeId id);
    // A header click on a model column.
    void SortRequested(int modelColumn);
    // A double click on a node that is no folder.
    void FileActivated(TNodeId id);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void SetHovered(TNodeId id);

    TFolderTreeModel* FModel = nullptr;
    TFolderTreeDelegate* FDelegate = nullptr;
    int FFontHeight = 12;
    TNodeId FHovered = kNoNode;
};

// Pixels of a length given at 96 dots per inch on the widget's screen. Qt
// already scales when it runs with a device pixel ratio; this covers a
// screen that reports more dots per inch at ratio 1.
int ScaledPixels(const QWidget* widget, int pixelsAt96);

}  // namespace plenova
