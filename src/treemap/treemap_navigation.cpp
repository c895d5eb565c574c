#include "treemap/treemap_navigation.h"

#include <algorithm>
#include <vector>

#include "views/view_source.h"

namespace plenova {

namespace {

// The children of parent that have a tile, in the tree's order.
std::vector<TNodeId> TiledChildren(const TFolderTree& tree, const TTreemapTiles& tiles,
                                   TNodeId parent) {
    std::vector<TNodeId> tiled;
    for (const TNodeId child : tree.Children(parent))
        if (tiles.Has(child)) tiled.push_back(child);
    return tiled;
}

}  // namespace

TNodeId StepTile(const TFolderTree& tree, const TTreemapTiles& tiles, TNodeId top, TNodeId from,
                 TTileStep step) {
    if (from == kNoNode || !tiles.Has(from)) return FirstTile(tree, tiles, top);
    const TNodeId parent = tree.Nodes().Node(from).Parent;
    switch (step) {
        case TTileStep::Parent:
            return from == top || parent == kRootNode || !tiles.Has(parent) ? from : parent;
        case TTileStep::Child: {
            const std::vector<TNodeId> children = TiledChildren(tree, tiles, from);
            return children.empty() ? from : children.front();
        }
        case TTileStep::Next:
        case TTileStep::Previous: {
            if (from == top) return from;
            const std::vector<TNodeId> siblings = TiledChildren(tree, tiles, parent);
            const auto at = std::find(siblings.begin(), siblings.end(), from);
            if (at == siblings.end()) return from;
            if (step == TTileStep::Next) return at + 1 == siblings.end() ? from : *(at + 1);
            return at == siblings.begin() ? from : *(at - 1);
        }
    }
    return from;
}

TNodeId FirstTile(const TFolderTree& tree, const TTreemapTiles& tiles, TNodeId top) {
    if (top != kRootNode && tiles.Has(top)) return top;
    const std::vector<TNodeId> tops = TiledChildren(tree, tiles, kRootNode);
    return tops.empty() ? kNoNode : tops.front();
}

QString TileAnnouncement(const TFolderTree& tree, TNodeId id, const TSizeFormat& format) {
    const QString name = tree.CellText(id, kTreeFolder, format);
    const QString size = FormatSize(DisplayedSize(tree.Record(id)), format);
    return QStringLiteral("%1, %2, %3 %4")
        .arg(name, size, PercentText(tree.PercentOfParent(id), format), format.Tr("of parent"));
}

}  // namespace plenova
