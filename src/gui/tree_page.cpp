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

namespace plenova {

namespace {

constexpr int kTreeKeeps = 90;     // pixels the tree keeps above the treemap
constexpr int kTreemapKeeps = 30;  // and the treemap below it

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
    FTreemapSplit->setChildrenCollapsible(false);
    layout->addWidget(FTreemapSplit, 1);
    layout->addWidget(&FTree->Status());
    Connect();
    // The treemap takes its remembered height whenever it is shown again.
    connect(actions.showTreemap, &QAction::toggled, this, [this](bool shown) {
        if (shown)
            FTreemapSplit->setSizes(
                {std::max(1, FTreemapSplit->height() - FTreemapHeight), FTreemapHeight});
    });
    connect(FTreemapSplit, &QSplitter::splitterMoved, this, [this] {
        if (FTreemap->isVisible()) FTreemapHeight = FTreemap->height();
    });
}

TTreePage::~TTreePage() {
    delete FTreemap;
    delete FTypes;
    delete FTree;
}

// The treemap and the file types ask the tree.
void TTreePage::Connect() {
    TFolderTreePanel& tree = *FTree;
    connect(FTreemap, &TTreemapPanel::NodeClicked, &tree,
            Guarded([&tree](TNodeId node, bool alone) { tree.Reveal(node, alone); }));
    connect(FTreemap, &TTreemapPanel::SelectRequested, &tree,
            Guarded([&tree](TNodeId node, bool show) { tree.SelectOnly(node, show); }));
    connect(FTreemap, &TTreemapPanel::ExpandInTree, &tree, &TFolderTreePanel::ShowOpened);
    connect(FTreemap, &TTreemapPanel::HoverText, &tree, &TFolderTreePanel::SetHoverText);
    connect(FTreemap, &TTreemapPanel::ColoursChanged, this, [this] {
        FTypes->List().viewport()->update();
        FTree->View().viewport()->update();
    });
    connect(&tree, &TFolderTreePanel::ExpansionReset, this,
            Guarded([this] { FTreemap->ResetZoom(true); }));
    connect(FTypes, &TFileTypesPanel::SelectExtensionRequested, &tree,
            Guarded([&tree](const QString& extension) { tree.SelectFilesOfExtension(extension); }));
}

void TTreePage::ApplyState(const TWindowState& state, const TCommandLine& commandLine) {
    FTree->ApplyState(state, commandLine);
    FTypes->ApplyState(state, commandLine);
    FTreemap->ApplyState(state);
    const int extWidth = std::max(100, state.stored.extWidth);
    FTypesSplit->setSizes({std::max(200, window()->width() - extWidth), extWidth});
    FTreemapHeight = state.stored.treemapHeight;
    const int height = std::max(ScaledPixels(this, kTreemapKeeps), FTreemapHeight);
    FTreemapSplit->setSizes(
        {std::max(ScaledPixels(this, kTreeKeeps), window()->height() - height), height});
}

void TTreePage::SaveState(TWindowState& state) const {
    FTree->SaveState(state);
    FTypes->SaveState(state);
    FTreemap->SaveState(state);
    state.stored.treemapHeight = FTreemapHeight;
    if (FTreemap->isVisible()) state.stored.treemapHeight = FTreemap->height();
}

}  // namespace plenova
