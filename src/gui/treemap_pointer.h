// The mouse and the keyboard on the treemap: what lies under a point of the
// drawing, and what a press, a double click, a move, a right click or a key
// means for the tree (its signals; the folder tree panel carries them out);
// the hint over the tile under the mouse and the tile the keys are on. The
// panel draws and zooms; this reads its drawing and asks it to zoom.
#pragma once

#include <QObject>
#include <QPoint>
#include <optional>

#include "gui/result_document.h"
#include "gui/window_actions.h"
#include "treemap/treemap_hit_test.h"
#include "treemap/treemap_navigation.h"
#include "views/size_format.h"

namespace plenova {

class TTreemapHint;
class TTreemapPanel;
class TTreemapWidget;

class TTreemapPointer : public QObject {
    Q_OBJECT
  public:
    TTreemapPointer(TTreemapPanel& panel, TTreemapWidget& widget, TResultDocument& document,
                    const TWindowActions& actions, const TSizeFormat& format);

    // The node whose tile the mouse or the keys are on, kNoNode for none.
    TNodeId HoveredNode() const;
    // The rectangle of the node's tile in the drawing shown, if it has one.
    std::optional<TTileRect> TileOf(TNodeId node) const;
    // The drawing shown is going or no longer current: nothing is under
    // the mouse, the hint goes, the keys start again from the first tile.
    void Forget();

  signals:
    // A tile was pressed: its node selected alone, or added (Ctrl, Shift).
    void NodeClicked(plenova::TNodeId node, bool alone);
    // The node becomes the selection alone (and is shown in the tree).
    void SelectRequested(plenova::TNodeId node, bool show);
    // The path or free space under the mouse; empty when none.
    void HoverText(const QString& text);
    // The item menu for the selection, at a screen position.
    void ItemMenuRequested(QPoint globalPos);

  private:
    TTreemapHit HitAt(QPoint pos) const;
    // The node of the tree showing a tile's item (built on the way down).
    TNodeId NodeOfTile(TTileIndex tile) const;
    TTileOrder Order() const;
    void OnPressed(QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void OnDoubleClicked(QPoint pos);
    void OnMoved(QPoint pos);
    void OnLeft();
    void OnContextMenu(QPoint pos, QPoint globalPos);
    // The keyboard: arrows move the key tile, Enter zooms into it, Space
    // selects it.
    void OnKey(int key);
    void OnFocusEntered();
    void ShowKeyTile(TTileIndex tile);

    TTreemapPanel& FPanel;
    TTreemapWidget& FWidget;
    TResultDocument& FDocument;
    const TWindowActions& FActions;
    const TSizeFormat& FFormat;
    TTreemapHint* FHint = nullptr;
    TTreeItem FKeyItem;  // what the tile the keyboard is on shows
};

}  // namespace plenova
