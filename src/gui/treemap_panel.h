// The treemap panel below the folder tree: the caption strip (unzoom, reset
// and the zoom node's name) over the drawing. It draws the document's tree
// when the drawing is out of date (on a worker for a large tree), keeps the
// zoom node and its address across a rescan, outlines the selection and the
// tile under the mouse, shows the hint, and turns clicks into what they mean
// for the tree (its signals; the folder tree panel carries them out). It
// owns the treemap's options, its colours dialog and the image export.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

#include "app/configuration.h"
#include "app/window_state.h"
#include "gui/background_job.h"
#include "gui/result_document.h"
#include "gui/window_actions.h"
#include "treemap/draw_treemap.h"
#include "treemap/treemap_colours.h"
#include "treemap/treemap_hit_test.h"
#include "treemap/treemap_navigation.h"
#include "treemap/treemap_zoom.h"
#include "views/node_lookup.h"
#include "views/size_format.h"

class QLabel;
class QToolButton;

namespace plenova {

class TTreemapHint;
class TTreemapWidget;

class TTreemapPanel : public QWidget {
    Q_OBJECT
  public:
    TTreemapPanel(TResultDocument& document, const TWindowActions& actions, TConfiguration& config,
                  const TSizeFormat& format, TTreemapColours& colours, QWidget* parent);
    // A drawing on the worker ends first: it writes into the members.
    ~TTreemapPanel() override { FWorker.Wait(); }

    // Draws the treemap when it is out of date: recalc after a new result,
    // force after a change of what it shows; otherwise only for a new size.
    void Redraw(bool recalc, bool force);
    // The labels in the language now in use: drawn again on the worker
    // whatever the tree's size (a switch of language does not wait for it),
    // the shown drawing staying until then.
    void RedrawLabels();
    TTreemapWidget& Widget() const { return *FWidget; }
    TNodeId Root() const { return FRoot; }
    // The node whose tile the mouse or the keys are on, kNoNode for none.
    TNodeId HoveredNode() const;
    // The rectangle of the node's tile in the drawing shown, if it has one.
    std::optional<TTileRect> TileOf(TNodeId node) const;
    const TTreemapColours& Colours() const { return FColours; }
    // Drawings made so far (each one a full layout and shading).
    int Drawings() const { return FDrawings; }
    // Stores above this many records have their treemap drawn on a worker.
    void SetWorkerRecords(size_t records) { FWorkerRecords = records; }
    // The source roots that are drives, named as the target list names them.
    void SetDrives(QStringList drives) { FDrives = std::move(drives); }
    void SetGradient(bool enabled);
    // Leaves the zoom (Reset tree expansion).
    void ResetZoom(bool redraw);
    bool Zoomed() const { return FRoot != kNoNode; }
    // What a drawing of the panel's view is made with (the zoom node, the
    // options, the shading); the size is the caller's.
    TTreemapOptions DrawingOptions() const;
    TShading Shading() const;

    void ApplyState(const TWindowState& state);
    void SaveState(TWindowState& state) const;

  signals:
    // A tile was pressed: its node selected alone, or added (Ctrl, Shift).
    void NodeClicked(plenova::TNodeId node, bool alone);
    // The node becomes the selection alone (and is shown in the tree).
    void SelectRequested(plenova::TNodeId node, bool show);
    // The zoom node is shown opened in the tree.
    void ExpandInTree(plenova::TNodeId node);
    void ZoomChanged();
    // The path or free space under the mouse; empty when none.
    void HoverText(const QString& text);
    // The item menu for the selection, at a screen position.
    void ItemMenuRequested(QPoint globalPos);
    // The colours or the theme changed and were saved in the settings.
    void ColoursChanged();
    // How far a drawing on the worker is.
    void Progress(int percent);

  private:
    void BuildCaptionStrip();
    void Connect();
    void OnShown(bool shown);
    void OnAboutToChange(TResultChange why);
    void OnChanged(TResultChange why);
    bool CanDraw() const;
    size_t LargestStore() const;
    void Show(TTreemapResult drawing);
    void ShowSelection();
    void Draw(bool recalc, bool force, bool offThread);
    void WatchScreen();
    void StartWorker(TTreemapOptions options, const TShading& shading);
    void OnWorkerDone(const QString& error);
    void Drop();
    void KeepForOutlines();
    void OutlineRemoved();
    bool RedrawIfStale();
    bool NothingToShow() const;
    void UpdateZoomButtons();
    void ZoomIn();
    void ZoomOut();
    void ZoomTo(TNodeId node);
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
    void ChooseColours();

    TResultDocument& FDocument;
    const TWindowActions& FActions;
    TConfiguration& FConfig;
    const TSizeFormat& FFormat;
    TTreemapColours& FColours;
    QWidget* FCaptionStrip = nullptr;
    QLabel* FCaption = nullptr;
    QToolButton *FUnzoomButton = nullptr, *FResetButton = nullptr;
    TTreemapWidget* FWidget = nullptr;
    QStringList FDrives;
    bool FGradient = true;

    TNodeId FRoot = kNoNode;    // the zoom node
    TTreeItem FKeyItem;         // what the tile the keyboard is on shows
    TNodeAddress FZoomAddress;  // the zoom node while a scan replaces the tree
    QSize FLastSize;
    bool FWatchingScreen = false;  // a move to a screen of another scale redraws
    bool FActive = false;          // drawn since the last change of the result
    int FDrawings = 0;

    // A large tree's treemap: drawn on a worker from the records.
    TBackgroundJob FWorker;
    std::unique_ptr<TTreemapResult> FWorkerDrawing;
    std::optional<std::pair<bool, bool>> FPending;  // recalc, force
    size_t FWorkerRecords = 1'000'000;

    TTreemapHint* FHint = nullptr;

    // The drawing shows the tree before items were removed (outlined in
    // red where they were).
    bool FStale = false;
    bool FQuietChange = false;  // the change under way comes from the disk
};

}  // namespace plenova
