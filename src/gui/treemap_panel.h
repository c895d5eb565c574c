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
#include "treemap/treemap_zoom.h"
#include "views/node_lookup.h"
#include "views/size_format.h"

class QLabel;
class QToolButton;

namespace plenova {

class TTreemapPointer;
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
    // The mouse and the keys on the drawing.
    TTreemapPointer& Pointer() const { return *FPointer; }
    TNodeId Root() const { return FRoot; }
    const TTreemapColours& Colours() const { return FColours; }
    // Drawings made so far (each one a full layout and shading).
    int Drawings() const { return FDrawings; }
    // Stores above this many records have their treemap drawn on a worker.
    void SetWorkerRecords(size_t records) { FWorkerRecords = records; }
    // The source roots that are drives, named as the target list names them.
    void SetDrives(QStringList drives) { FDrives = std::move(drives); }
    void SetGradient(bool enabled);
    // Tiles coloured by their change while the result is compared with an
    // earlier scan (else by their extensions).
    void SetChangeColours(bool enabled);
    // Leaves the zoom (Reset tree expansion).
    void ResetZoom(bool redraw);
    bool Zoomed() const { return FRoot != kNoNode; }
    // Zooms into the node (shown opened in the tree), or one level out.
    void ZoomTo(TNodeId node);
    void ZoomOut();
    // The drawing shows the tree before a removal (what went outlined in
    // red): nothing on it is hit until it is drawn again.
    bool Stale() const { return FStale; }
    // Draws again when stale; true while it still is (drawn on the worker).
    bool RedrawIfStale();
    // What a drawing of the panel's view is made with (the zoom node, the
    // options, the shading); the size is the caller's.
    TTreemapOptions DrawingOptions() const;
    TShading Shading() const;

    void ApplyState(const TWindowState& state);
    void SaveState(TWindowState& state) const;

  signals:
    // The zoom node is shown opened in the tree.
    void ExpandInTree(plenova::TNodeId node);
    void ZoomChanged();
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
    bool NothingToShow() const;
    void UpdateZoomButtons();
    void ZoomIn();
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
    bool FChangeColours = true;

    TTreemapPointer* FPointer = nullptr;
    TNodeId FRoot = kNoNode;    // the zoom node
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

    // The drawing shows the tree before items were removed (outlined in
    // red where they were).
    bool FStale = false;
    bool FQuietChange = false;  // the change under way comes from the disk
};

}  // namespace plenova
