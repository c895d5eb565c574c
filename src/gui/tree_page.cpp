/*
 * Lays out the tree, the file types and the treemap in two nested splitters and routes signals
 * between them. The outer splitter holds the inner one above the treemap; the inner one holds the
 * tree beside the file types. Pane sizes are remembered as fractions: KeepShares reads them from
 * the splitters after a drag, and ApplyShares turns them back into pixels on a resize, when a pane
 * is shown and when a stored state is loaded. Saving and loading go through the panels first, then
 * the page's own values.
 */
#include "gui/tree_page.h"

#include <QAction>
#include <QSplitter>
#include <QVBoxLayout>

#include "gui/file_type_list.h"
#include "gui/file_types_panel.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/guarded.h"
#include "gui/status_strip.h"
#include "gui/treemap_image_export.h"
#include "gui/treemap_panel.h"
#include "gui/treemap_pointer.h"

namespace plenova {

namespace {

// These are unscaled and go through ScaledPixels before use. The tree's value also serves as the
// least width of the tree and of the file types in ApplyShares.
constexpr int kTreeKeeps = 90;      // pixels the tree keeps above the treemap
constexpr int kTreemapKeeps = 30;   // and the treemap below it
constexpr int kPageMinWidth = 720;  // the page's least size
constexpr int kPageMinHeight = 360;

}  // namespace

TTreePage::TTreePage(TResultDocument& document, const TWindowActions& actions,
                     TConfiguration& config, const TSizeFormat& format, TItemIcons& icons,
                     TTreemapColours& colours, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tsTreeView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTreemapSplit = new QSplitter(Qt::Vertical, this);
    FTreemapSplit->setObjectName(QStringLiteral("splTreemap"));
    FTypesSplit = new QSplitter(Qt::Horizontal, FTreemapSplit);
    FTypesSplit->setObjectName(QStringLiteral("splExt"));
    // The tree first: the treemap follows a change after the tree took it.
    FTree = new TFolderTreePanel(document, actions, config, format, icons, this);
    FTypes = new TFileTypesPanel(document, actions, config, format, icons, colours, this);
    // addWidget makes the splitter the parent of the list and the tree's view, while the panel
    // objects stay children of the page.
    FTypesSplit->addWidget(&FTree->View());
    FTypesSplit->addWidget(&FTypes->List());
    FTypesSplit->setStretchFactor(0, 1);
    FTypesSplit->setStretchFactor(1, 0);
    FTypesSplit->setMinimumHeight(ScaledPixels(this, kTreeKeeps));
    FTreemap = new TTreemapPanel(document, actions, config, format, colours, FTreemapSplit);
    FImageExport = new TTreemapImageExport(document, actions, config, colours, *FTreemap);
    FTreemapSplit->addWidget(FTypesSplit);
    FTreemapSplit->addWidget(FTreemap);
    FTreemapSplit->setStretchFactor(0, 1);
    FTreemapSplit->setStretchFactor(1, 0);
    // Keeps a drag from shrinking the tree or the treemap to nothing.
    FTreemapSplit->setChildrenCollapsible(false);
    layout->addWidget(FTreemapSplit, 1);
    layout->addWidget(&FTree->Status());
    Connect();
    // A pane shown again takes its share; what the user drags becomes the
    // share.
    for (QAction* shown : {actions.showTreemap, actions.showFileTypes})
        connect(shown, &QAction::toggled, this, [this](bool on) {
            // Nothing is done on hiding, so the pane's share is still there when it is shown
            // again.
            if (on) ApplyShares();
        });
    // splitterMoved comes from dragging a handle, not from setSizes, so ApplyShares doesn't feed
    // its rounded or limited sizes back into the shares.
    for (QSplitter* split : {FTreemapSplit, FTypesSplit})
        connect(split, &QSplitter::splitterMoved, this, [this] { KeepShares(); });
    // Below this the header's labels, the tree's columns and the treemap's
    // captions would crowd each other.
    setMinimumSize(ScaledPixels(this, kPageMinWidth), ScaledPixels(this, kPageMinHeight));
}

void TTreePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyShares();
}

// Gives the second pane its share and the first the rest, with the first pane's minimum winning if
// both don't fit. With minimums of 90 and 30 and a share of 0.4, a total of 600 splits into 360
// and 240, and a total of 100 into 90 and 10. isHidden is used because, unlike isVisible, it
// doesn't depend on the window being on screen.
void TTreePage::ApplyShares() {
    const auto split = [](QSplitter* splitter, int total, double share, int firstKeeps,
                          int secondKeeps) {
        const int wanted = std::max(secondKeeps, static_cast<int>(total * share + 0.5));
        // At least 1, even if the total is below the first pane's minimum, because a size of zero
        // would collapse the pane.
        const int second = std::max(1, std::min(wanted, total - firstKeeps));
        splitter->setSizes({std::max(1, total - second), second});
    };
    const int tree = ScaledPixels(this, kTreeKeeps);
    if (!FTreemap->isHidden())
        split(FTreemapSplit, FTreemapSplit->height(), FTreemapShare, tree,
              ScaledPixels(this, kTreemapKeeps));
    if (!FTypes->List().isHidden())
        split(FTypesSplit, FTypesSplit->width(), FTypesShare, tree, tree);
}

// Sizes of 450 and 150 give a share of 0.25. A hidden pane is skipped, since its size of zero
// would replace the share it should return with. The lower limit of 0.05 lets a pane dragged shut
// come back with some room.
void TTreePage::KeepShares() {
    const auto share = [](QSplitter* splitter) {
        const QList<int> sizes = splitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        return total > 0 ? double(sizes.value(1)) / total : 0.0;
    };
    if (!FTreemap->isHidden()) {
        FTreemapHeight = FTreemap->height();
        FTreemapShare = std::clamp(share(FTreemapSplit), 0.05, 0.9);
    }
    if (!FTypes->List().isHidden()) FTypesShare = std::clamp(share(FTypesSplit), 0.05, 0.9);
}

TTreePage::~TTreePage() {
    // The treemap goes first because its connections call into the tree, which goes last. Each
    // deleted panel leaves the page's list of children, so the base destructor doesn't delete it
    // again.
    delete FTreemap;
    delete FTypes;
    delete FTree;
}

// The treemap and the file types ask the tree.
void TTreePage::Connect() {
    // The lambdas below capture the panel this reference names, not a local copy, so they stay
    // valid after Connect returns. Passing the tree as the receiver ends those connections when it
    // is destroyed.
    TFolderTreePanel& tree = *FTree;
    connect(&FTreemap->Pointer(), &TTreemapPointer::NodeClicked, &tree,
            Guarded([&tree](TNodeId node, bool alone) { tree.Reveal(node, alone); }));
    connect(&FTreemap->Pointer(), &TTreemapPointer::SelectRequested, &tree,
            Guarded([&tree](TNodeId node, bool show) { tree.SelectOnly(node, show); }));
    connect(FTreemap, &TTreemapPanel::ExpandInTree, &tree, &TFolderTreePanel::ShowOpened);
    connect(&FTreemap->Pointer(), &TTreemapPointer::HoverText, &tree,
            &TFolderTreePanel::SetHoverText);
    connect(FTreemap, &TTreemapPanel::ColoursChanged, this, [this] {
        // Item views paint their rows on the viewport, so that is the widget to update.
        FTypes->List().viewport()->update();
        FTree->View().viewport()->update();
    });
    connect(&tree, &TFolderTreePanel::ExpansionReset, this,
            Guarded([this] { FTreemap->ResetZoom(true); }));
    connect(FTypes, &TFileTypesPanel::SelectExtensionsRequested, &tree,
            Guarded([&tree](const QStringList& extensions) {
                tree.SelectFilesOfExtensions(extensions);
            }));
}

void TTreePage::ApplyState(const TWindowState& state, const TCommandLine& commandLine) {
    FTree->ApplyState(state, commandLine);
    FTypes->ApplyState(state, commandLine);
    FTreemap->ApplyState(state);
    FTreemapHeight = state.stored.treemapHeight;
    // Shares are stored in thousandths, so 400 becomes 0.4. They aren't limited here; ApplyShares
    // bounds the resulting sizes.
    FTreemapShare = state.stored.treemapShare / 1000.0;
    FTypesShare = state.stored.extShare / 1000.0;
    ApplyShares();
}

void TTreePage::SaveState(TWindowState& state) const {
    FTree->SaveState(state);
    FTypes->SaveState(state);
    FTreemap->SaveState(state);
    state.stored.treemapHeight = FTreemapHeight;
    // ApplyShares changes the height without recording it, so a visible treemap is measured now.
    // Otherwise the last recorded height is kept.
    if (FTreemap->isVisible()) state.stored.treemapHeight = FTreemap->height();
    // Adding 0.5 rounds instead of cutting off: a share of 0.4567 is stored as 457, not 456.
    state.stored.treemapShare = static_cast<int>(FTreemapShare * 1000 + 0.5);
    state.stored.extShare = static_cast<int>(FTypesShare * 1000 + 0.5);
}

}  // namespace plenova
