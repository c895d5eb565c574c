// The treemap panel below the folder tree: drawing it when it is out of
// date, the outlines of the selection and of the tile under the mouse, the
// hint, clicks that select and reveal nodes in the tree, zooming in and out.
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "engine/diagnostic_log.h"
#include "gui/colours_dialog.h"
#include "gui/file_type_list.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_view.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/main_window.h"
#include "gui/status_strip.h"
#include "gui/theme.h"
#include "gui/tree_view_sync.h"
#include "gui/treemap_widget.h"
#include "treemap/treemap_hit_test.h"
#include "views/view_source.h"

namespace plenova {

namespace {

constexpr int kCaptionStripHeight = 18;
// The timer is restarted when the pointer reaches a different tile, so a quick sweep over many
// tiles shows no hint on the way.
constexpr int kHintDelayMs = 100;
// Handed to QToolTip::showText, which would otherwise derive the time from the length of the text.
constexpr int kHintShownMs = 30000;
constexpr int kTreePageKeeps = 90;

// Reports double clicks on the caption strip.
class TDoubleClickFilter : public QObject {
  public:
    // The parent owns the filter, as installEventFilter takes no ownership.
    TDoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), FOnDoubleClick(std::move(onDoubleClick)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true consumes the double click, so the watched widget does not see it; other
        // events take the normal way.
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

// Builds the widgets only. ConnectTreemap attaches their signals and so has to run afterwards. The
// Qt parents own everything made here.
QWidget* TfrmPlenovaMain::CreateTreemapPanel(QWidget* parent) {
    panTreemap = new QWidget(parent);
    panTreemap->setObjectName(QStringLiteral("panTreemap"));
    panTreemapLabel = new QWidget(panTreemap);
    panTreemapLabel->setObjectName(QStringLiteral("panTreemapLabel"));
    panTreemapLabel->setFixedHeight(ScaledPixels(this, kCaptionStripHeight));
    lblTreemapCaption = new QLabel(panTreemapLabel);
    lblTreemapCaption->setObjectName(QStringLiteral("lblTreemapCaption"));
    lblTreemapCaption->setAccessibleDescription(Tr("Treemap"));
    // A caption that happens to look like markup is shown letter by letter.
    lblTreemapCaption->setTextFormat(Qt::PlainText);
    // Without an explicit minimum a label demands the width of its whole text, and a long caption
    // would keep the panel from being made narrow.
    lblTreemapCaption->setMinimumWidth(1);
    sbUnzoom = new QToolButton(panTreemapLabel);
    sbUnzoom->setObjectName(QStringLiteral("sbUnzoom"));
    sbUnzoom->setText(QStringLiteral(".."));
    sbUnzoom->setAccessibleName(Tr("Unzoom Treemap"));
    sbUnzoom->setAutoRaise(true);
    sbResetTreeExpansion = new QToolButton(panTreemapLabel);
    sbResetTreeExpansion->setObjectName(QStringLiteral("sbResetTreeExpansion"));
    sbResetTreeExpansion->setText(QStringLiteral("\\"));
    sbResetTreeExpansion->setAccessibleName(Tr("Reset tree expansion"));
    sbResetTreeExpansion->setAutoRaise(true);
    for (QToolButton* button : {sbUnzoom, sbResetTreeExpansion}) {
        button->setFixedHeight(ScaledPixels(this, kCaptionStripHeight));
        // Nothing is zoomed yet; UpdateZoomButtons shows both buttons once FTreemapRoot holds a
        // node.
        button->hide();
    }
    auto* strip = new QHBoxLayout(panTreemapLabel);
    strip->setContentsMargins(4, 0, 0, 0);
    strip->setSpacing(2);
    strip->addWidget(sbUnzoom);
    strip->addWidget(sbResetTreeExpansion);
    strip->addWidget(lblTreemapCaption, 1);
    pbTreemap = new TTreemapWidget(panTreemap);
    auto* layout = new QVBoxLayout(panTreemap);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panTreemapLabel);
    layout->addWidget(pbTreemap, 1);
    return panTreemap;
}

void TfrmPlenovaMain::ConnectTreemap() {
    // With both flags false, RedrawTreemap skips the work when the settled size is the one already
    // drawn.
    connect(pbTreemap, &TTreemapWidget::SizeSettled, this,
            Guarded([this] { RedrawTreemap(false, false); }));
    connect(pbTreemap, &TTreemapWidget::Pressed, this,
            Guarded([this](QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
                OnTreemapPressed(pos, button, modifiers);
            }));
    connect(pbTreemap, &TTreemapWidget::DoubleClicked, this,
            Guarded([this](QPoint pos) { OnTreemapDoubleClicked(pos); }));
    connect(pbTreemap, &TTreemapWidget::Moved, this,
            Guarded([this](QPoint pos) { OnTreemapMoved(pos); }));
    connect(pbTreemap, &TTreemapWidget::Left, this, Guarded([this] { OnTreemapLeft(); }));
    connect(pbTreemap, &TTreemapWidget::ContextMenuAt, this,
            Guarded([this](QPoint pos, QPoint global) { OnTreemapContextMenu(pos, global); }));
    timMapHint.setSingleShot(true);
    timMapHint.setInterval(kHintDelayMs);
    connect(&timMapHint, &QTimer::timeout, this, [this] { ShowTreemapHint(); });
    // Going through the action means that a click does nothing while actUnzoom is disabled,
    // although the button itself stays visible.
    connect(sbUnzoom, &QToolButton::clicked, Action("actUnzoom"), &QAction::trigger);
    connect(sbResetTreeExpansion, &QToolButton::clicked, this,
            Guarded([this] { ResetZoom(true); }));
    panTreemapLabel->installEventFilter(
        new TDoubleClickFilter(this, Guarded([this] { ResetZoom(true); })));
    // The tree page keeps its part above the panel.
    splExt->setMinimumHeight(ScaledPixels(this, kTreePageKeeps));
    // A hidden panel has no height worth keeping, so the stored one stays as it was for the next
    // time the panel is shown.
    connect(splTreemap, &QSplitter::splitterMoved, this, [this] {
        if (panTreemap->isVisible()) FState.stored.treemapHeight = panTreemap->height();
    });

    connect(Action("actShowTreemap"), &QAction::toggled, this,
            Guarded([this](bool shown) { OnShowTreemapToggled(shown); }));
    connect(Action("actShowTreemapFilenames"), &QAction::toggled, this,
            Guarded([this] { RedrawTreemap(false, true); }));
    for (const char* name : {"actShowAllocatedSize", "actShowFreeSpace"})
        connect(Action(name), &QAction::toggled, this, Guarded([this] {
                    // Cleared first, because RedrawTreemap may decline or only queue the request,
                    // and a picture with the old figures would stay up until then.
                    pbTreemap->ClearDrawing();
                    RedrawTreemap(false, true);
                }));
    connect(Action("actZoom"), &QAction::triggered, this, Guarded([this] { actZoomExecute(); }));
    // The worker only stores a number in FTreemapPercent. This timer carries it to the progress
    // bar, so that the widget is touched by the window's thread alone.
    FTreemapPoll.setInterval(100);
    connect(&FTreemapPoll, &QTimer::timeout, this,
            [this] { pbProgress->setValue(std::clamp(FTreemapPercent.load(), 0, 100)); });
    connect(&FTreemapJob, &TBackgroundJob::Finished, this,
            Guarded([this](const QString& error) { OnTreemapWorkerDone(error); }));
    connect(Action("actUnzoom"), &QAction::triggered, this,
            Guarded([this] { actUnzoomExecute(); }));
}

// Runs after the action has changed its checked state, which CanDrawTreemap reads.
void TfrmPlenovaMain::OnShowTreemapToggled(bool shown) {
    panTreemap->setVisible(shown);
    if (!shown) {
        // No redraw for a panel that is out of sight; a zoomed drawing is dropped, an unzoomed one
        // is kept.
        ResetZoom(false);
    } else {
        // With a splitter 600 high and a stored height of 200 the parts get 400 and 200. At a
        // height of 150 the first part would be negative and is raised to 1; QSplitter then fits
        // the pair to the room there is.
        splTreemap->setSizes({std::max(1, splTreemap->height() - FState.stored.treemapHeight),
                              FState.stored.treemapHeight});
        // A drawing that outlived the hiding is used again.
        if (!FActiveTreemap) RedrawTreemap(true, false);
    }
    UpdateZoomButtons();
    FState.showtreemap = shown;
    FConfig.Ini().WriteBool(kMainSection, "showtreemap", shown);
}

// --- drawing ---

TTreemapOptions TfrmPlenovaMain::TreemapOptions() const {
    // Width and Height are left for the caller to fill in, as the panel and the image export need
    // different ones. Needs a loaded result.
    TTreemapOptions options;
    options.OnScreen = true;
    options.ShowAllocated = Action("actShowAllocatedSize")->isChecked();
    // A zoomed map covers one node only, so free space belongs to the unzoomed map.
    options.ShowFreeSpace = Action("actShowFreeSpace")->isChecked() && FTreemapRoot == kNoNode;
    options.ShowNames = Action("actShowTreemapFilenames")->isChecked();
    options.Dpi = logicalDpiY();
    options.ZoomRoot = FTreemapRoot;
    options.Format = FFormat;
    options.Drives = FTreeModel->Drives();
    // The fraction is cut off: a font height of 18 gives 14.4 and so 14 pixels.
    options.LabelFontPixels = static_cast<int>(0.8 * QFontMetrics(lblStatus->font()).height());
    const TScanResult* result = FResult.get();
    // The lambda holds a plain pointer to the result and travels with every copy of the options,
    // so the result has to outlive a worker that uses them.
    options.Capacity = [result](const TViewSource& source) {
        return result->Session->CapacityOf(source);
    };
    return options;
}

bool TfrmPlenovaMain::CanDrawTreemap() const {
    // The busy check means that SetBusy(TBusy::None) has to come before any redraw at the end of a
    // job. The twelve extensions reach the colours through SetTop12 in LoadFileTypes.
    return Tree() && !Tree()->TopLevelNodes().empty() && !FScanInProgress && FBusy == TBusy::None &&
           !FClosing && Action("actShowTreemap")->isChecked() && FColours.Top12().size() == 12;
}

// Either flag is enough to draw again at an unchanged size. Callers pass force after changing an
// option, the zoom or the colours, as the size alone would not reveal the change.
void TfrmPlenovaMain::RedrawTreemap(bool recalc, bool force) {
    if (FBusy == TBusy::Drawing) {
        // Asked again while a drawing is made: once it is shown.
        FTreemapPending.emplace(FTreemapPending ? FTreemapPending->first || recalc : recalc,
                                FTreemapPending ? FTreemapPending->second || force : force);
        return;
    }
    // Ahead of the early returns, so that the buttons follow the zoom even when nothing is drawn.
    UpdateZoomButtons();
    if (!CanDrawTreemap()) return;
    const QSize size = pbTreemap->size();
    // A panel squeezed to nothing has no pixels to draw; the remembered size stays that of the
    // last attempt.
    if (size.width() < 1 || size.height() < 1) return;
    // The same size draws again only when something else changed.
    if (!recalc && !force && size == FLastTreemapSize && pbTreemap->HasDrawing()) return;
    FLastTreemapSize = size;
    TTreemapOptions options = TreemapOptions();
    options.Width = size.width();
    options.Height = size.height();
    TShading shading;
    shading.GradientEnabled = FGradientEnabled;
    // Decided by the largest single store, not by the sum: stores of 300 and 200 records count as
    // 300. A count equal to the limit is still drawn here, while the window waits.
    if (LargestStore() > FTreemapWorkerRecords) {
        StartTreemapWorker(options, shading);
        return;
    }
    // Lends the panel's old image to the drawing. The options hold only its address, so it has to
    // live until DrawTreemap returns. The worker gets no such image, and the panel keeps what it
    // shows meanwhile.
    QImage reuse = pbTreemap->TakeImage();
    options.Reuse = &reuse;
    ShowTreemapDrawing(DrawTreemap(*Tree(), FColours, shading, options));
}

size_t TfrmPlenovaMain::LargestStore() const {
    size_t largest = 0;
    if (FResult)
        for (const auto& store : FResult->Session->Stores())
            largest = std::max(largest, store->FFileList.size());
    return largest;
}

// The selection's outlines follow the tree's flags.
void TfrmPlenovaMain::ShowTreemapSelection() {
    // Without a drawing there are no tiles to outline, so the list is empty even if nodes are
    // selected.
    pbTreemap->SetSelected(Tree() && pbTreemap->HasDrawing() ? Tree()->Nodes().SelectedNodes()
                                                             : std::vector<TNodeId>{});
}

void TfrmPlenovaMain::ShowTreemapDrawing(TTreemapResult drawing) {
    if (!drawing.Drawn) {
        // The old image went into the attempt: its tiles go with it.
        pbTreemap->ClearDrawing();
        lblTreemapCaption->clear();
        FActiveTreemap = false;
        return;
    }
    // Read before the drawing is moved into the widget on the next line.
    lblTreemapCaption->setText(drawing.Caption);
    pbTreemap->SetDrawing(std::move(drawing));
    // Has to follow SetDrawing, as it hands over an empty list while the widget has no drawing.
    ShowTreemapSelection();
    FActiveTreemap = true;
    ++FTreemapDrawings;
}

// A large tree is drawn on a worker while the window holds still. A tree
// not built whole yet is copied, built and drawn there (the view keeps
// reading its own), and the copy then takes the tree's place, so that the
// drawing's node ids are the view's; a tree built whole is drawn as it is.
void TfrmPlenovaMain::StartTreemapWorker(TTreemapOptions options, const TShading& shading) {
    FTreemapTree = Tree()->FullyBuilt() ? nullptr : std::make_unique<TFolderTree>(*Tree());
    const TFolderTree* tree = FTreemapTree ? FTreemapTree.get() : Tree();
    FTreemapPercent = 0;
    // Called from the worker, so it does no more than store the number.
    options.OnProgress = [this](int percent) { FTreemapPercent = percent; };
    // Set before the job starts: the handlers that check FBusy then leave the tree alone while the
    // worker reads it, and further redraws go to FTreemapPending.
    SetBusy(TBusy::Drawing, Tr("Show Treemap") + QStringLiteral("..."));
    pbProgress->setValue(0);
    FTreemapPoll.start();
    // The worker writes through a plain pointer into this object, so it must stay in place until
    // OnTreemapWorkerDone takes it.
    FTreemapDrawing = std::make_unique<TTreemapResult>();
    // The colours, shading and options are copied into the job; the tree is only pointed to.
    FTreemapJob.Start([tree, out = FTreemapDrawing.get(), colours = FColours, shading, options] {
        *out = DrawTreemap(*tree, colours, shading, options);
    });
}

void TfrmPlenovaMain::OnTreemapWorkerDone(const QString& error) {
    FTreemapPoll.stop();
    // Has to precede the pending redraw below, which would otherwise just be put back in the
    // queue.
    SetBusy(TBusy::None);
    pbProgress->setValue(100);
    if (!error.isEmpty()) WriteLogLine("Exception Message: " + error.toStdString());
    // Both are taken out of the members at once, so a failed job's tree copy and drawing are freed
    // on return and the next job starts with none.
    std::unique_ptr<TFolderTree> tree = std::move(FTreemapTree);
    std::unique_ptr<TTreemapResult> drawing = std::move(FTreemapDrawing);
    if (FResult && drawing && drawing->Drawn) {
        if (tree) {
            // The built copy takes the tree's place; the view keeps its place.
            const int scrolled = vst->verticalScrollBar()->value();
            // The model lets go of the old tree before the assignment below replaces it, and gets
            // the new one only when it is in place.
            FTreeModel->SetTree(nullptr);
            FResult->Tree = std::move(tree);
            FTreeModel->SetTree(FResult->Tree.get());
            // The model has been given another tree, so expansion, selection and focus are set in
            // the view again from the copy's flags. The scroll position comes after that, since
            // its range depends on the opened rows.
            FTreeSync->PushToView();
            vst->verticalScrollBar()->setValue(scrolled);
        }
        ShowTreemapDrawing(std::move(*drawing));
    }
    UpdateZoomButtons();
    // Emptied before the call, as that redraw may start another worker and collect new requests of
    // its own. A pending request is honoured even when this drawing failed.
    if (const auto pending = std::exchange(FTreemapPending, std::nullopt))
        RedrawTreemap(pending->first, pending->second);
}

// The tree the drawing showed has gone: its node ids mean nothing now.
void TfrmPlenovaMain::DropTreemap() {
    // Everything that holds a node id or a text from the old tree is reset here, including the
    // hint timer, which could otherwise still fire for it.
    pbTreemap->ClearDrawing();
    FTreemapRoot = kNoNode;
    FActiveTreemap = false;
    FLastPBHint.clear();
    timMapHint.stop();
    lblTreemapCaption->clear();
    UpdateZoomButtons();
}

// --- zoom ---

void TfrmPlenovaMain::UpdateZoomButtons() {
    // Visibility depends on the zoom alone, while the actions also need a loaded tree and an idle
    // window. During a drawing the buttons therefore stay visible with actUnzoom disabled.
    const bool zoomed = FTreemapRoot != kNoNode;
    sbUnzoom->setVisible(zoomed);
    sbResetTreeExpansion->setVisible(zoomed);
    const bool canZoom = Action("actShowTreemap")->isChecked() && Tree() &&
                         !Tree()->TopLevelNodes().empty() && !FScanInProgress &&
                         FBusy == TBusy::None;
    Action("actZoom")->setEnabled(canZoom);
    Action("actUnzoom")->setEnabled(canZoom && zoomed);
}

void TfrmPlenovaMain::actZoomExecute() {
    TFolderTree* tree = Tree();
    if (!tree || !Action("actZoom")->isEnabled()) return;
    const TNodeId target = ZoomTarget(*tree);
    // Zooming to the node already shown would only make the same picture again.
    if (target == kNoNode || target == FTreemapRoot) return;
    ZoomTo(target);
}

void TfrmPlenovaMain::ZoomTo(TNodeId node) {
    // Set before the redraw, because TreemapOptions takes the zoom node from here.
    FTreemapRoot = node;
    // The zoom node is shown opened in the tree.
    if (!Tree()->Nodes().Node(node).IsExpanded()) {
        Tree()->Nodes().SetExpanded(node, true);
        FTreeSync->PushExpansion();
    }
    vst->viewport()->update();
    RedrawTreemap(false, true);
}

void TfrmPlenovaMain::actUnzoomExecute() {
    if (!Tree() || FTreemapRoot == kNoNode) return;
    // If the answer is kNoNode, the map shows every source again and the redraw hides the zoom
    // buttons.
    FTreemapRoot = UnzoomTarget(*Tree(), FTreemapRoot);
    vst->viewport()->update();
    RedrawTreemap(false, true);
}

void TfrmPlenovaMain::ResetZoom(bool redraw) {
    // With no zoom there is nothing to undo, and the existing drawing is left untouched.
    if (FTreemapRoot == kNoNode) {
        UpdateZoomButtons();
        return;
    }
    FTreemapRoot = kNoNode;
    if (redraw) {
        RedrawTreemap(false, true);
        return;
    }
    // The zoomed drawing shows what is no longer asked for.
    pbTreemap->ClearDrawing();
    FActiveTreemap = false;
    UpdateZoomButtons();
}

// --- the mouse ---

TTreemapHit TfrmPlenovaMain::TreemapHitAt(QPoint pos) const {
    // The empty hit returned here lets callers use Tree() unchecked once they have found a node or
    // a free space index.
    if (!Tree() || !pbTreemap->HasDrawing()) return {};
    // Free space counts only when it is shown and the header knows a total.
    const bool freeSpace = Action("actShowFreeSpace")->isChecked() && FTreemapRoot == kNoNode &&
                           FResult && !FResult->Session->ds().empty() &&
                           FResult->Session->ds().front().hastotalandfreespace;
    return TreemapPointToNode(*Tree(), pbTreemap->Tiles(),
                              freeSpace ? std::span<const TFreeSpaceRect>(pbTreemap->FreeSpace())
                                        : std::span<const TFreeSpaceRect>(),
                              FTreemapRoot, pos.x(), pos.y());
}

void TfrmPlenovaMain::OnTreemapPressed(QPoint pos, Qt::MouseButton button,
                                       Qt::KeyboardModifiers modifiers) {
    // Other buttons do not select here; the context menu has its own handler.
    if (button != Qt::LeftButton || FBusy != TBusy::None) return;
    const TTreemapHit hit = TreemapHitAt(pos);
    if (hit.Node == kNoNode) return;
    // A plain click replaces the selection; with Ctrl or Shift held the node is toggled in the
    // existing one.
    RevealInTree(hit.Node, !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)));
}

// Selects (or, added to a selection, toggles) the node and shows it in the
// tree: only the path to it stays opened below the first source.
void TfrmPlenovaMain::RevealInTree(TNodeId node, bool alone) {
    TFolderTree& tree = *Tree();
    TNodeTree& nodes = tree.Nodes();
    if (alone) nodes.ClearSelection();
    const TNodeId first = tree.TopLevelNodes().front();
    // Closes the opened nodes met from the first source on, and does not go below a node that is
    // already closed.
    nodes.Walk(first, [&](TNodeId id) {
        if (!nodes.Node(id).IsExpanded()) return false;
        nodes.SetExpanded(id, false);
        return true;
    });
    // After the closing above, which would undo it. The climb starts at the parent, so the node
    // itself is not opened.
    for (TNodeId up = nodes.Node(node).Parent; up != kRootNode && up != kNoNode;
         up = nodes.Node(up).Parent)
        nodes.SetExpanded(up, true);
    FTreeSync->RebuildExpansion();
    // After ClearSelection the node is unselected, so the toggle selects it. With Ctrl held on a
    // node that is already selected, it is taken out.
    nodes.SetSelected(node, !nodes.Node(node).IsSelected());
    nodes.SetFocused(node);
    tree.SelectionChangedBy(node);
    FTreeSync->PushSelection();
    vst->ShowNode(node);
    UpdateTreeSelectionTotals();
}

// The node alone selected and focused, in the tree and on the treemap.
void TfrmPlenovaMain::SelectOnly(TNodeId node) {
    // Does not scroll the tree; a caller that wants the node in sight calls ShowNode as well.
    TNodeTree& nodes = Tree()->Nodes();
    nodes.ClearSelection();
    nodes.SetSelected(node, true);
    nodes.SetFocused(node);
    FTreeSync->PushSelection();
    UpdateTreeSelectionTotals();
}

void TfrmPlenovaMain::OnTreemapDoubleClicked(QPoint pos) {
    if (!Tree() || FBusy != TBusy::None || TreemapHitAt(pos).Node == kNoNode) return;
    // The press before it has selected the tile's node.
    const TNodeId target = ZoomTarget(*Tree());
    // A double click that leads to the node already zoomed to goes back out. Tested before the
    // check of actZoom, which concerns zooming in only.
    if (FTreemapRoot != kNoNode && target == FTreemapRoot) {
        actUnzoomExecute();
        return;
    }
    if (target == kNoNode || !Action("actZoom")->isEnabled()) return;
    ZoomTo(target);
    SelectOnly(target);
    vst->ShowNode(target);
}

void TfrmPlenovaMain::OnTreemapMoved(QPoint pos) {
    const TTreemapHit hit = TreemapHitAt(pos);
    // Kept on every move, also within one tile, so that the hint opens where the pointer is when
    // the timer fires.
    FHintPos = pos;
    if (hit.Node != kNoNode) {
        pbTreemap->SetHovered(hit.Node);
        const TFolderTree& tree = *Tree();
        const QString path = ToQString(tree.FullPath(hit.Node));
        sbTree->SetPanelText(1, path);
        // Moving on within the same tile neither builds the text again nor restarts the timer, so
        // the hint comes 100 ms after the tile was entered even if the mouse keeps moving.
        if (path == FLastPBHint) return;
        FLastPBHint = path;
        const TMFT_RECORD& r = tree.Record(hit.Node);
        QString allocatedText = FormatSize(DisplayedAllocated(r), FFormat);
        // Brackets mark an allocated size whose record carries DoNotCountFlag, such as (4 KB)
        // instead of 4 KB.
        if (r.DoNotCountFlag) allocatedText = u'(' + allocatedText + u')';
        FHintText = path + u'\n' + Tr("Size") + QStringLiteral(": ") +
                    FormatSize(DisplayedSize(r), FFormat) + u'\n' + Tr("Allocated") +
                    QStringLiteral(": ") + allocatedText;
        timMapHint.start();
        return;
    }
    pbTreemap->SetHovered(kNoNode);
    // FreeSpace is an index into the tree's sources; a negative one means that no free space was
    // hit.
    if (hit.FreeSpace >= 0 && size_t(hit.FreeSpace) < Tree()->Sources().size()) {
        const TViewSource& source = Tree()->Sources()[size_t(hit.FreeSpace)];
        const QString text = Tr("Space Free:") + QStringLiteral(" [") +
                             ToQString(source.Store->FSource) + QStringLiteral("] ") +
                             FormatSize(FResult->Session->CapacityOf(source).freespace, FFormat);
        sbTree->SetPanelText(1, text);
        if (text == FLastPBHint) return;
        FLastPBHint = text;
        FHintText = text;
        timMapHint.start();
        return;
    }
    // Neither a node nor free space is under the pointer, which is treated as if it had left the
    // panel.
    OnTreemapLeft();
}

void TfrmPlenovaMain::OnTreemapLeft() {
    pbTreemap->SetHovered(kNoNode);
    sbTree->SetPanelText(1, {});
    // Forgotten, so that coming back to the same tile counts as a new one and brings its hint
    // again.
    FLastPBHint.clear();
    FHintText.clear();
    timMapHint.stop();
    QToolTip::hideText();
}

void TfrmPlenovaMain::ShowTreemapHint() {
    if (FHintText.isEmpty()) return;
    QToolTip::showText(pbTreemap->mapToGlobal(FHintPos), FHintText, pbTreemap, {}, kHintShownMs);
}

void TfrmPlenovaMain::OnTreemapContextMenu(QPoint pos, QPoint globalPos) {
    const TTreemapHit hit = TreemapHitAt(pos);
    // While the window is busy a tile gets the panel's own menu below, which does not touch the
    // selection.
    if (hit.Node != kNoNode && FBusy == TBusy::None) {
        const TNodeTree& nodes = Tree()->Nodes();
        // A tile that is part of a selection keeps it: with three nodes selected, a right click on
        // one of them leaves all three for the menu.
        if (!nodes.Node(hit.Node).IsSelected()) SelectOnly(hit.Node);
        // The menu belongs to the tree view, so the point is given in its viewport's coordinates,
        // where it may lie outside the visible area.
        ShowItemContextMenu(vst, vst->viewport()->mapFromGlobal(globalPos));
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmTreemap"));
    for (const char* name :
         {"actShowTreemap", "actShowAllocatedSize", "actShowFreeSpace", "actShowTreemapFilenames"})
        menu.addAction(Action(name));
    menu.exec(globalPos);
}

// --- colours ---

void TfrmPlenovaMain::actColorsExecute() {
    const int theme = FConfig.UiTheme();
    const bool classic = FConfig.Ini().ReadInteger(kMainSection, "UsePlenovaClassicTheme", 0) == 1;
    TfrmColors dialog(FColours, theme, classic, this);
    // Cancelling leaves the colours, the theme and the configuration as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    FColours = dialog.Colours();
    FConfig.SaveTreemapColours(FColours);
    FConfig.Ini().WriteInteger(kMainSection, "uitheme", dialog.Theme());
    if (dialog.Theme() != theme) SetupPlenovaTheme(dialog.Theme(), classic);
    // Forced, since the size has not changed; FColours has to hold the new colours by now. The two
    // lists need only a repaint.
    RedrawTreemap(false, true);
    vstExt->viewport()->update();
    vst->viewport()->update();
    FlushConfiguration();
}

}  // namespace plenova
