#include "gui/treemap_panel.h"

#include <QWindow>

#include <cmath>

#include <QAccessible>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "engine/diagnostic_log.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/result_list_view.h"
#include "gui/theme.h"
#include "gui/treemap_pointer.h"
#include "gui/treemap_widget.h"
#include "treemap/treemap_navigation.h"
#include "views/tile_hint.h"
#include "views/view_source.h"

namespace plenova {

namespace {

constexpr int kCaptionStripHeight = 18;

// Reports double clicks on the caption strip.
class TDoubleClickFilter : public QObject {
  public:
    TDoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), FOnDoubleClick(std::move(onDoubleClick)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            FOnDoubleClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> FOnDoubleClick;
};

}  // namespace

TTreemapPanel::TTreemapPanel(TResultDocument& document, const TWindowActions& actions,
                             TConfiguration& config, const TSizeFormat& format,
                             TTreemapColours& colours, QWidget* parent)
    : QWidget(parent),
      FDocument(document),
      FActions(actions),
      FConfig(config),
      FFormat(format),
      FColours(colours) {
    setObjectName(QStringLiteral("panTreemap"));
    BuildCaptionStrip();
    FWidget = new TTreemapWidget(this);
    FPointer = new TTreemapPointer(*this, *FWidget, document, actions, format);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FCaptionStrip);
    layout->addWidget(FWidget, 1);
    Connect();
}

void TTreemapPanel::BuildCaptionStrip() {
    FCaptionStrip = new QWidget(this);
    FCaptionStrip->setObjectName(QStringLiteral("panTreemapLabel"));
    FCaptionStrip->setFixedHeight(ScaledPixels(this, kCaptionStripHeight));
    FCaption = new QLabel(FCaptionStrip);
    FCaption->setObjectName(QStringLiteral("lblTreemapCaption"));
    FCaption->setAccessibleDescription(Tr("Treemap"));
    FCaption->setTextFormat(Qt::PlainText);
    FCaption->setMinimumWidth(1);
    FUnzoomButton = new QToolButton(FCaptionStrip);
    FUnzoomButton->setObjectName(QStringLiteral("sbUnzoom"));
    FUnzoomButton->setText(QStringLiteral(".."));
    FUnzoomButton->setAccessibleName(Tr("Unzoom Treemap"));
    FUnzoomButton->setToolTip(Tr("Zoom out one level"));
    FResetButton = new QToolButton(FCaptionStrip);
    FResetButton->setObjectName(QStringLiteral("sbResetTreeExpansion"));
    FResetButton->setText(QStringLiteral("\\"));
    FResetButton->setAccessibleName(Tr("Reset tree expansion"));
    FResetButton->setToolTip(Tr("Reset zoom"));
    // Framed: they read as buttons, not as part of the caption.
    for (QToolButton* button : {FUnzoomButton, FResetButton}) {
        button->setFixedHeight(ScaledPixels(this, kCaptionStripHeight));
        button->hide();
    }
    auto* strip = new QHBoxLayout(FCaptionStrip);
    strip->setContentsMargins(4, 0, 0, 0);
    strip->setSpacing(2);
    strip->addWidget(FUnzoomButton);
    strip->addWidget(FResetButton);
    strip->addWidget(FCaption, 1);
}

void TTreemapPanel::Connect() {
    connect(FWidget, &TTreemapWidget::SizeSettled, this, Guarded([this] { Redraw(false, false); }));
    connect(FUnzoomButton, &QToolButton::clicked, FActions.unzoom, &QAction::trigger);
    connect(FResetButton, &QToolButton::clicked, this, Guarded([this] { ResetZoom(true); }));
    FCaptionStrip->installEventFilter(
        new TDoubleClickFilter(this, Guarded([this] { ResetZoom(true); })));

    connect(FActions.showTreemap, &QAction::toggled, this,
            Guarded([this](bool shown) { OnShown(shown); }));
    connect(FActions.showTreemapFilenames, &QAction::toggled, this,
            Guarded([this] { Redraw(false, true); }));
    for (QAction* option : {FActions.showAllocatedSize, FActions.showFreeSpace})
        connect(option, &QAction::toggled, this, Guarded([this] {
                    FWidget->ClearDrawing();
                    Redraw(false, true);
                }));
    connect(FActions.zoom, &QAction::triggered, this, Guarded([this] { ZoomIn(); }));
    connect(FActions.unzoom, &QAction::triggered, this, Guarded([this] { ZoomOut(); }));
    connect(FActions.colors, &QAction::triggered, this, Guarded([this] { ChooseColours(); }));
    connect(&FWorker, &TBackgroundJob::Finished, this,
            Guarded([this](const QString& error) { OnWorkerDone(error); }));
    connect(&FWorker, &TBackgroundJob::Progress, this, &TTreemapPanel::Progress);

    connect(&FDocument, &TResultDocument::AboutToChange, this,
            [this](TResultChange why) { OnAboutToChange(why); });
    connect(&FDocument, &TResultDocument::Changed, this,
            Guarded([this](TResultChange why) { OnChanged(why); }));
    connect(&FDocument, &TResultDocument::SelectionChanged, this, [this] { ShowSelection(); });
    connect(&FDocument, &TResultDocument::ModeChanged, this, [this] { UpdateZoomButtons(); });
}

void TTreemapPanel::OnShown(bool shown) {
    setVisible(shown);
    if (!shown)
        ResetZoom(false);
    else if (!FActive)
        Redraw(true, false);
    UpdateZoomButtons();
    FConfig.Ini().WriteBool(kMainSection, "showtreemap", shown);
}

// A rescan keeps the zoom where the same folder is found again, and so do
// items removed and changes from the disk (a folder that went takes its
// zoom with it); a filter leaves it.
void TTreemapPanel::OnAboutToChange(TResultChange why) {
    const bool removal = FDocument.Removing() || FDocument.ApplyingDiskChanges();
    if (why == TResultChange::Cleared || removal)
        FZoomAddress = FDocument.Tree() ? AddressOf(*FDocument.Tree(), FRoot) : TNodeAddress{};
    else if (why == TResultChange::Filtered)
        FZoomAddress = {};
    FWorker.Wait();
    FQuietChange = FDocument.ApplyingDiskChanges();
    if (removal && FWidget->HasDrawing()) {
        KeepForOutlines();
        return;
    }
    Drop();
}

void TTreemapPanel::OnChanged(TResultChange why) {
    if (why == TResultChange::Cleared || !FDocument.Tree()) return;
    // The twelve largest extensions have the palette's colours.
    FColours.SetTop12(FDocument.Result()->Summary.ExtSizesTop12);
    FRoot = FindAddress(*FDocument.Tree(), FZoomAddress);
    // A zoom whose folder went shows what no longer is: drawn again.
    const bool zoomKept = FZoomAddress.Empty() || FRoot != kNoNode;
    FZoomAddress = {};
    const bool quiet = std::exchange(FQuietChange, false);
    if (FStale && zoomKept && FDocument.ChangeRemovedOnly()) {
        OutlineRemoved();
        return;
    }
    // A large tree is drawn on a worker while the window holds still: for
    // what the disk changed, not before the user comes to the treemap
    // (a steady writer would otherwise hold the window every few seconds).
    if (FStale && zoomKept && quiet && LargestStore() > FWorkerRecords) {
        FWidget->SetMarked({});
        UpdateZoomButtons();
        return;
    }
    Redraw(true, why == TResultChange::Filtered);
}

// Items are about to be removed: the drawing stays up, so that what went can
// be outlined on it (its tiles name records, which stay; the nodes go with
// the tree). Nothing is hit or outlined on it until it is drawn again.
void TTreemapPanel::KeepForOutlines() {
    FStale = true;
    FPointer->Forget();
    FWidget->SetSelected({});
    FRoot = kNoNode;
}

// What went is outlined in red where it was (the outermost item that went,
// not each thing inside it); the rest stays where it is until the treemap
// is drawn again (the mouse on it, a new size, a change that adds).
void TTreemapPanel::OutlineRemoved() {
    std::vector<TTileIndex> marked;
    const TTreemapTiles& tiles = FWidget->Tiles();
    for (TTileIndex i = 0; i < tiles.Size(); ++i) {
        const TTile& tile = tiles[i];
        const TMFT_RECORD* record = tile.Record;
        if (!tile.Group && tile.Rect.width >= 2 && record->Deleted &&
            !(record->ParentMFTRec && record->ParentMFTRec->Deleted))
            marked.push_back(i);
    }
    FWidget->SetMarked(std::move(marked));
    UpdateZoomButtons();
}

// The drawing shows the tree before a removal: drawn again first. True
// while it still does (a large tree is drawn on the worker).
bool TTreemapPanel::RedrawIfStale() {
    if (!FStale) return false;
    if (FDocument.Mode() != TWindowMode::Drawing) Redraw(true, true);
    return FStale;
}

void TTreemapPanel::SetChangeColours(bool enabled) {
    if (enabled == FChangeColours) return;
    FChangeColours = enabled;
    if (FWidget->HasDrawing() && FDocument.Comparison()) Redraw(false, true);
}

void TTreemapPanel::SetGradient(bool enabled) {
    if (enabled == FGradient) return;
    FGradient = enabled;
    // Flat or shaded tiles: a drawn treemap is drawn again.
    if (FWidget->HasDrawing()) Redraw(false, true);
}

// --- drawing ---

TTreemapOptions TTreemapPanel::DrawingOptions() const {
    TTreemapOptions options;
    options.OnScreen = true;
    options.ShowAllocated = FActions.showAllocatedSize->isChecked();
    options.ShowFreeSpace = FActions.showFreeSpace->isChecked() && FRoot == kNoNode;
    options.ShowNames = FActions.showTreemapFilenames->isChecked();
    options.Dpi = logicalDpiY();
    if (FRoot != kNoNode && FDocument.Tree()) options.Zoom = FDocument.Tree()->ItemOf(FRoot);
    if (FChangeColours) options.ChangeColours = FDocument.Comparison();
    options.Format = FFormat;
    options.Drives = FDrives;
    options.LabelFontPixels = static_cast<int>(0.8 * QFontMetrics(font()).height());
    const TScanResult* result = FDocument.Result();
    options.Capacity = [result](const TViewSource& source) {
        return result->Session->CapacityOf(source);
    };
    return options;
}

TShading TTreemapPanel::Shading() const {
    TShading shading;
    shading.GradientEnabled = FGradient;
    return shading;
}

bool TTreemapPanel::CanDraw() const {
    return FDocument.Loaded() && FActions.showTreemap->isChecked() && FColours.Top12().size() == 12;
}

void TTreemapPanel::Redraw(bool recalc, bool force) {
    Draw(recalc, force, false);
}

void TTreemapPanel::RedrawLabels() {
    Draw(false, true, true);
}

void TTreemapPanel::Draw(bool recalc, bool force, bool offThread) {
    if (FDocument.Mode() == TWindowMode::Drawing) {
        // Asked again while a drawing is made: once it is shown.
        FPending.emplace(FPending ? FPending->first || recalc : recalc,
                         FPending ? FPending->second || force : force);
        return;
    }
    UpdateZoomButtons();
    WatchScreen();
    if (!CanDraw()) return;
    const QSize size = FWidget->size();
    if (size.width() < 1 || size.height() < 1) return;
    // The same size draws again only when something else changed.
    if (!recalc && !force && size == FLastSize && FWidget->HasDrawing()) return;
    FLastSize = size;
    TTreemapOptions options = DrawingOptions();
    // In the screen's own pixels: sharp on a scaled screen, text and
    // borders at the same size as the rest of the window.
    const qreal ratio = FWidget->devicePixelRatioF();
    options.Width = static_cast<int>(std::lround(size.width() * ratio));
    options.Height = static_cast<int>(std::lround(size.height() * ratio));
    options.Dpi = static_cast<int>(std::lround(options.Dpi * ratio));
    options.LabelFontPixels = static_cast<int>(std::lround(options.LabelFontPixels * ratio));
    if (offThread || LargestStore() > FWorkerRecords) {
        StartWorker(options, Shading());
        return;
    }
    QImage reuse = FWidget->TakeImage();
    TTreemapTiles reuseTiles = FWidget->TakeTiles();
    options.Reuse = &reuse;
    options.ReuseTiles = &reuseTiles;
    Show(DrawTreemap(TreemapInputOf(*FDocument.Tree()), FColours, Shading(), options));
}

// The drawing is made in the screen's pixels: on a screen of another scale
// it is made again (the tiles, borders and labels at that scale).
void TTreemapPanel::WatchScreen() {
    if (FWatchingScreen) return;
    QWindow* window = FWidget->window()->windowHandle();
    if (!window) return;  // not shown yet: the first drawing comes with the show
    FWatchingScreen = true;
    connect(window, &QWindow::screenChanged, this, [this] {
        if (FWidget->HasDrawing() && FWidget->devicePixelRatioF() != FWidget->Scale())
            Redraw(false, true);
    });
}

size_t TTreemapPanel::LargestStore() const {
    size_t largest = 0;
    if (const TScanResult* result = FDocument.Result())
        for (const auto& store : result->Session->Stores())
            largest = std::max(largest, store->FFileList.size());
    return largest;
}

// The selection's outlines follow the tree's flags.
void TTreemapPanel::ShowSelection() {
    if (FStale) return;  // the tiles show an older tree
    const TFolderTree* tree = FDocument.Tree();
    std::vector<TTileIndex> selected;
    if (tree && FWidget->HasDrawing())
        for (const TNodeId node : tree->Nodes().SelectedNodes())
            if (const TTileIndex tile = FWidget->Tiles().Find(tree->ItemOf(node)); tile != kNoTile)
                selected.push_back(tile);
    FWidget->SetSelected(std::move(selected));
}

void TTreemapPanel::Show(TTreemapResult drawing) {
    if (!drawing.Drawn) {
        // The old image went into the attempt: its tiles go with it.
        FWidget->ClearDrawing();
        FCaption->clear();
        FActive = false;
        return;
    }
    FCaption->setText(drawing.Caption);
    FWidget->SetDrawing(std::move(drawing));
    FStale = false;
    FWidget->SetMessage(NothingToShow() ? Tr("Nothing to show: the folder is empty") : QString());
    ShowSelection();
    FActive = true;
    ++FDrawings;
}

// A large tree is drawn on a worker while the window holds still. The
// drawing reads the records alone (they do not change while it runs: the
// window's mode holds off what would change them), so the tree stays as it
// is and the view goes on reading and building it meanwhile.
void TTreemapPanel::StartWorker(TTreemapOptions options, const TShading& shading) {
    options.OnProgress = [this](int percent) { FWorker.ReportProgress(percent); };
    FDocument.SetMode(TWindowMode::Drawing);
    FWorkerDrawing = std::make_unique<TTreemapResult>();
    FWorker.Start([input = TreemapInputOf(*FDocument.Tree()), out = FWorkerDrawing.get(),
                   colours = FColours, shading,
                   options] { *out = DrawTreemap(input, colours, shading, options); });
}

void TTreemapPanel::OnWorkerDone(const QString& error) {
    FDocument.SetMode(TWindowMode::Idle);
    if (!error.isEmpty()) WriteLogLine("Exception Message: " + error.toStdString());
    std::unique_ptr<TTreemapResult> drawing = std::move(FWorkerDrawing);
    if (FDocument.Result() && drawing && drawing->Drawn) Show(std::move(*drawing));
    UpdateZoomButtons();
    if (const auto pending = std::exchange(FPending, std::nullopt))
        Redraw(pending->first, pending->second);
}

// Every source (or the zoomed folder) holds nothing at all.
bool TTreemapPanel::NothingToShow() const {
    const TFolderTree* tree = FDocument.Tree();
    if (!tree) return false;
    const auto empty = [tree](TNodeId id) {
        const TMFT_RECORD& r = tree->Record(id);
        return r.IsFolder() && r.SubFoldersNumFiles() == 0 && r.SubFoldersNumDirs() == 0;
    };
    if (FRoot != kNoNode) return empty(FRoot);
    return std::all_of(tree->TopLevelNodes().begin(), tree->TopLevelNodes().end(), empty);
}

// The result the drawing showed is going: its records with it.
void TTreemapPanel::Drop() {
    FStale = false;
    FPointer->Forget();
    FWidget->setAccessibleName(Tr("Treemap"));
    FWidget->SetMessage({});
    FWidget->ClearDrawing();
    FRoot = kNoNode;
    FActive = false;
    FCaption->clear();
    UpdateZoomButtons();
}

// --- zoom ---

void TTreemapPanel::UpdateZoomButtons() {
    FUnzoomButton->setVisible(Zoomed());
    FResetButton->setVisible(Zoomed());
    emit ZoomChanged();
}

void TTreemapPanel::ZoomIn() {
    TFolderTree* tree = FDocument.Tree();
    if (!tree || !FActions.zoom->isEnabled()) return;
    const TNodeId target = ZoomTarget(*tree);
    if (target == kNoNode || target == FRoot) return;
    ZoomTo(target);
}

void TTreemapPanel::ZoomTo(TNodeId node) {
    FRoot = node;
    emit ExpandInTree(node);
    Redraw(false, true);
}

void TTreemapPanel::ZoomOut() {
    if (!FDocument.Tree() || FRoot == kNoNode) return;
    FRoot = UnzoomTarget(*FDocument.Tree(), FRoot);
    Redraw(false, true);
}

void TTreemapPanel::ResetZoom(bool redraw) {
    if (FRoot == kNoNode) {
        UpdateZoomButtons();
        return;
    }
    FRoot = kNoNode;
    if (redraw) {
        Redraw(false, true);
        return;
    }
    // The zoomed drawing shows what is no longer asked for.
    FWidget->ClearDrawing();
    FActive = false;
    UpdateZoomButtons();
}

}  // namespace plenova
