// What the result lists' controls share: a QTreeView over a node model with
// uniform rows, extended selection of whole rows, movable columns whose
// header clicks sort by the list's own rules (the glyph shows it), the list
// font's height and the row height that follows from it, the node under the
// mouse, Ctrl with keypad + or − swallowed, drag out of files of this
// machine, double click on a file, and the header's menu that hides and
// shows columns.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTreeView>
#include <QWindow>

#include "views/node_tree.h"

namespace plenova {

class TNodeItemModel;
class TListDelegate;

class TResultListView : public QTreeView {
    Q_OBJECT
  public:
    TResultListView(const QString& objectName, const QString& accessibleName,
                    QWidget* parent = nullptr);

    void SetNodeModel(TNodeItemModel* model, TListDelegate* delegate);
    TNodeItemModel* NodeModel() const { return FModel; }
    // The list font's height in pixels at 96 dots per inch (11-50).
    void SetFontHeight(int height);
    int FontHeight() const { return FFontHeight; }
    // Shows the sort glyph on a model column.
    void ShowSortIndicatorAt(int modelColumn, bool descending);
    // Scrolls the node into view.
    void ShowNode(TNodeId id);
    void SetDragOut(bool enabled) { setDragEnabled(enabled); }
    // While the result changes quietly underneath (the disk's changes read
    // on a worker, the model let go), the list keeps showing what it showed
    // instead of going blank; the next model paints as usual.
    void HoldPicture(bool hold);

  signals:
    // Ctrl + wheel asked for this font height (already limited to 11-50).
    void FontHeightRequested(int height);
    // The node under the mouse, kNoNode when none.
    void HoveredNodeChanged(TNodeId id);
    // A header click on a model column.
    void SortRequested(int modelColumn);
    // A double click on a row without children that is no folder.
    void FileActivated(TNodeId id);

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Once shown: a move to a screen of other dots per inch sizes the font
    // and the rows again.
    void showEvent(QShowEvent* event) override;
    // Handles the shared keys; true when the key was taken.
    bool SharedKey(QKeyEvent* event);
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Whether the node is a folder (double click expands it then).
    virtual bool IsFolder(TNodeId id) const = 0;

  private:
    void SetHovered(TNodeId id);

    TNodeItemModel* FModel = nullptr;
    QPixmap FHeldPicture;
    TListDelegate* FDelegate = nullptr;
    int FFontHeight = 12;
    TNodeId FHovered = kNoNode;
    QPointer<QWindow> FWatchedWindow;  // whose moves to other screens resize the font
};

// Pixels of a length given at 96 dots per inch on the widget's screen. Qt
// already scales when it runs with a device pixel ratio; this covers a
// screen that reports more dots per inch at ratio 1.
int ScaledPixels(const QWidget* widget, int pixelsAt96);

}  // namespace plenova
