/*
 * Turns the widget's mouse and keyboard signals into hover text, hints, selection requests and
 * zooming. A position is first matched to a tile of the shown drawing, then the tile's item is
 * looked up as a node of the document's tree, and the outcome leaves as a signal or a call to the
 * panel. Tile indices hold for one drawing only, so handlers that act on the tree have a stale
 * drawing renewed before they look anything up. Mouse and keys share the widget's one hovered
 * tile, while the keys also remember their item across drawings.
 */
#include "gui/treemap_pointer.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>

#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/treemap_hint.h"
#include "gui/treemap_panel.h"
#include "gui/treemap_widget.h"
#include "treemap/treemap_zoom.h"
#include "views/node_lookup.h"
#include "views/tile_hint.h"
#include "views/view_source.h"

namespace plenova {

// Being a child of the panel, this object is deleted with it; the references it keeps must stay
// valid until then.
TTreemapPointer::TTreemapPointer(TTreemapPanel& panel, TTreemapWidget& widget,
                                 TResultDocument& document, const TWindowActions& actions,
                                 const TSizeFormat& format)
    : QObject(&panel),
      FPanel(panel),
      FWidget(widget),
      FDocument(document),
      FActions(actions),
      FFormat(format),
      FHint(new TTreemapHint(widget)) {
    connect(&FWidget, &TTreemapWidget::Pressed, this,
            Guarded([this](QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
                OnPressed(pos, button, modifiers);
            }));
    connect(&FWidget, &TTreemapWidget::DoubleClicked, this,
            Guarded([this](QPoint pos) { OnDoubleClicked(pos); }));
    connect(&FWidget, &TTreemapWidget::Moved, this, Guarded([this](QPoint pos) { OnMoved(pos); }));
    connect(&FWidget, &TTreemapWidget::Left, this, Guarded([this] { OnLeft(); }));
    connect(&FWidget, &TTreemapWidget::KeyPressed, this, Guarded([this](int key) { OnKey(key); }));
    connect(&FWidget, &TTreemapWidget::FocusEntered, this, Guarded([this] { OnFocusEntered(); }));
    connect(&FWidget, &TTreemapWidget::ContextMenuAt, this,
            Guarded([this](QPoint pos, QPoint global) { OnContextMenu(pos, global); }));
}

// Clearing the item as well as the outline matters: it may refer to a record of a tree that is
// going away.
void TTreemapPointer::Forget() {
    FKeyItem = {};
    FHint->Hide();
    FWidget.SetHovered(kNoTile);
}

TTreemapHit TTreemapPointer::HitAt(QPoint pos) const {
    const TFolderTree* tree = FDocument.Tree();
    if (!tree || !FWidget.HasDrawing() || FPanel.Stale()) return {};
    // Free space counts only when it is shown and the header knows a total.
    const TScanResult* result = FDocument.Result();
    // Free space is considered only outside a zoom. The test for an empty list has to come before
    // front(), which is undefined on an empty one.
    const bool freeSpace = FActions.showFreeSpace->isChecked() && FPanel.Root() == kNoNode &&
                           !result->Session->ds().empty() &&
                           result->Session->ds().front().hastotalandfreespace;
    // Positions arrive in widget pixels but tiles are kept in drawing pixels: at a scale of 1.5
    // the point (100, 40) is looked up at (150, 60).
    return TreemapPointToTile(FWidget.Tiles(),
                              freeSpace ? std::span<const TFreeSpaceRect>(FWidget.FreeSpace())
                                        : std::span<const TFreeSpaceRect>(),
                              pos.x() * FWidget.Scale(), pos.y() * FWidget.Scale());
}

TNodeId TTreemapPointer::NodeOfTile(TTileIndex tile) const {
    TFolderTree* tree = FDocument.Tree();
    // A stale drawing's tiles describe the tree before a removal, so they are refused here even
    // when the index is valid.
    if (!tree || FPanel.Stale() || !FWidget.Tiles().Valid(tile)) return kNoNode;
    return FindNodeOfItem(*tree, FWidget.Tiles()[tile].Item());
}

TNodeId TTreemapPointer::HoveredNode() const {
    return NodeOfTile(FWidget.Hovered());
}

// The reverse of NodeOfTile: node to item to tile. The rectangle is in drawing pixels, so a caller
// working in widget pixels has to divide by the widget's scale.
std::optional<TTileRect> TTreemapPointer::TileOf(TNodeId node) const {
    const TFolderTree* tree = FDocument.Tree();
    if (!tree || FPanel.Stale() || node == kNoNode || node >= tree->Nodes().Size())
        return std::nullopt;
    const TTileIndex tile = FWidget.Tiles().Find(tree->ItemOf(node));
    if (tile == kNoTile) return std::nullopt;
    return FWidget.Tiles()[tile].Rect;
}

TTileOrder TTreemapPointer::Order() const {
    const TFolderTree* tree = FDocument.Tree();
    return tree ? TTileOrder{tree->SortColumn(), tree->SortDescending()} : TTileOrder{};
}

void TTreemapPointer::OnPressed(QPoint pos, Qt::MouseButton button,
                                Qt::KeyboardModifiers modifiers) {
    // The redraw is tried last, so other buttons or a busy document do not cause one. If it
    // finishes at once the press goes on with the new tiles; if it is left to the worker the press
    // is dropped.
    if (button != Qt::LeftButton || !FDocument.Idle() || FPanel.RedrawIfStale()) return;
    const TNodeId node = NodeOfTile(HitAt(pos).Tile);
    if (node == kNoNode) return;
    // A plain click passes true; with Ctrl or Shift held it passes false and the existing
    // selection is kept.
    emit NodeClicked(node, !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)));
}

void TTreemapPointer::OnDoubleClicked(QPoint pos) {
    TFolderTree* tree = FDocument.Tree();
    if (!tree || !FDocument.Idle() || HitAt(pos).Tile == kNoTile) return;
    // The press before it has selected the tile's node.
    const TNodeId target = ZoomTarget(*tree);
    // A double click on the zoom node itself goes one level out. This comes before the test of the
    // zoom action, so leaving works even while that action is disabled.
    if (FPanel.Root() != kNoNode && target == FPanel.Root()) {
        FPanel.ZoomOut();
        return;
    }
    if (target == kNoNode || !FActions.zoom->isEnabled()) return;
    FPanel.ZoomTo(target);
    emit SelectRequested(target, true);
}

void TTreemapPointer::OnMoved(QPoint pos) {
    // While the document is busy no redraw is tried; a stale drawing then gives no hit and the
    // move ends in OnLeft.
    if (FDocument.Idle() && FPanel.RedrawIfStale()) return;
    const TTreemapHit hit = HitAt(pos);
    const TFolderTree* tree = FDocument.Tree();
    // A hit on a tile implies a tree, since HitAt returns an empty hit without one; that is why
    // the pointer is not tested again.
    if (hit.Tile != kNoTile) {
        FWidget.SetHovered(hit.Tile);
        const TTile& tile = FWidget.Tiles()[hit.Tile];
        const QString path = ToQString(SourcePath(tree->Sources(), tile.Source, tile.Record));
        emit HoverText(path);
        FHint->Follow(path, pos, [&] {
            return TileHint(tree->Sources(), tile.Source, tile.Item(), FFormat, tree->Comparison());
        });
        return;
    }
    FWidget.SetHovered(kNoTile);
    // The free-space hit is an index into the tree's sources, negative for none; the upper bound
    // is checked before it is used.
    if (hit.FreeSpace >= 0 && size_t(hit.FreeSpace) < tree->Sources().size()) {
        const TViewSource& source = tree->Sources()[size_t(hit.FreeSpace)];
        const QString text =
            Tr("Space Free:") + QStringLiteral(" [") + ToQString(source.Store->FSource) +
            QStringLiteral("] ") +
            FormatSize(FDocument.Result()->Session->CapacityOf(source).freespace, FFormat);
        emit HoverText(text);
        FHint->Follow(text, pos, [&] { return text; });
        return;
    }
    OnLeft();
}

void TTreemapPointer::OnKey(int key) {
    const TFolderTree* tree = FDocument.Tree();
    if (!tree || !FWidget.HasDrawing() || FPanel.RedrawIfStale()) return;
    // Looked up after the possible redraw, because the same item can have another index in the new
    // drawing.
    const TTileIndex keyTile = FWidget.Tiles().Find(FKeyItem);
    const auto step = [&](TTileStep how) {
        // If the step yields no valid tile, ShowKeyTile returns at once and the keys stay where
        // they were.
        ShowKeyTile(StepTile(FWidget.Tiles(), Order(), keyTile, how));
    };
    switch (key) {
        case Qt::Key_Left:
            return step(TTileStep::Previous);
        case Qt::Key_Right:
            return step(TTileStep::Next);
        case Qt::Key_Up:
            return step(TTileStep::Parent);
        case Qt::Key_Down:
            return step(TTileStep::Child);
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (keyTile == kNoTile || !FActions.zoom->isEnabled()) return;
            // A group is ruled out before its record is looked at; a file cannot be zoomed into
            // either.
            if (FKeyItem.Group || !FKeyItem.Record->IsFolder()) return;
            const TNodeId node = NodeOfTile(keyTile);
            // Enter on the zoom node does nothing, unlike a double click, which zooms out.
            if (node != kNoNode && node != FPanel.Root()) FPanel.ZoomTo(node);
            return;
        }
        case Qt::Key_Space:
            if (keyTile == kNoTile || !FDocument.Idle()) return;
            if (const TNodeId node = NodeOfTile(keyTile); node != kNoNode)
                emit SelectRequested(node, true);
            return;
        default:
            return;
    }
}

// The tile the keys start from: the one they were on, else the first.
void TTreemapPointer::OnFocusEntered() {
    const TFolderTree* tree = FDocument.Tree();
    if (!tree || !FWidget.HasDrawing() || FPanel.RedrawIfStale()) return;
    const TTileIndex keyTile = FWidget.Tiles().Find(FKeyItem);
    ShowKeyTile(keyTile != kNoTile ? keyTile : FirstTile(FWidget.Tiles(), Order()));
}

// The key tile outlined, named in the status strip, and announced.
void TTreemapPointer::ShowKeyTile(TTileIndex tile) {
    // Also covers a drawing without a first tile. Callers must have checked that there is a tree,
    // as it is dereferenced below.
    if (!FWidget.Tiles().Valid(tile)) return;
    const TTile& shown = FWidget.Tiles()[tile];
    FKeyItem = shown.Item();
    const TFolderTree& tree = *FDocument.Tree();
    // Using the mouse's outline makes HoveredNode answer for the key tile too, until the mouse
    // moves elsewhere.
    FWidget.SetHovered(tile);
    emit HoverText(ToQString(SourcePath(tree.Sources(), shown.Source, shown.Record)));
    if (const TNodeId node = NodeOfTile(tile); node != kNoNode)
        FWidget.setAccessibleName(TileAnnouncement(tree, node, FFormat));
    QAccessibleEvent named(&FWidget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void TTreemapPointer::OnLeft() {
    // The key item is left alone, so after the mouse has gone the arrows continue from the tile
    // they were on.
    FWidget.SetHovered(kNoTile);
    emit HoverText({});
    FHint->Hide();
}

void TTreemapPointer::OnContextMenu(QPoint pos, QPoint globalPos) {
    // The hint would stand over the menu (or pop up over it after its delay).
    OnLeft();
    // The answer can be ignored: if the drawing is still stale, no node is found below and the
    // options menu opens instead.
    if (FDocument.Idle()) FPanel.RedrawIfStale();
    const TNodeId node = FDocument.Idle() ? NodeOfTile(HitAt(pos).Tile) : kNoNode;
    if (node != kNoNode) {
        // A right click inside a selection of several items keeps it whole, so the menu applies to
        // them all; on an unselected item, that item is selected first.
        if (!FDocument.Tree()->Nodes().Node(node).IsSelected()) emit SelectRequested(node, false);
        emit ItemMenuRequested(globalPos);
        return;
    }
    QMenu menu(&FPanel);
    menu.setObjectName(QStringLiteral("pmTreemap"));
    // These are the shared actions themselves, so a choice here acts exactly as it does elsewhere;
    // the local menu does not own them and leaves them intact when it goes.
    for (QAction* option : {FActions.showTreemap, FActions.showAllocatedSize,
                            FActions.showFreeSpace, FActions.showTreemapFilenames})
        menu.addAction(option);
    menu.exec(globalPos);
}

}  // namespace plenova
