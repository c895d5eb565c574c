#include "treemap/treemap_hit_test.h"

#include <cmath>

namespace plenova {

namespace {

int Trunc(float value) {
    return static_cast<int>(std::trunc(value));
}

bool FreeSpaceContains(const TFreeSpaceRect& r, int x, int y) {
    return x >= Trunc(r.x1) && x <= Trunc(r.x2) && y >= Trunc(r.y1) && y <= Trunc(r.y2);
}

}  // namespace

bool TileContains(const TTileRect& tile, int x, int y) {
    return x >= Trunc(tile.x) && x <= Trunc(tile.x + tile.width) && y >= Trunc(tile.y) &&
           y <= Trunc(tile.y + tile.height);
}

TTreemapHit TreemapHitTest(const TFolderTree& tree, const TTreemapTiles& tiles,
                           std::span<const TFreeSpaceRect> freeSpace, TNodeId start, int x, int y) {
    TTreemapHit hit;
    if (start == kNoNode || start >= tree.Nodes().Size()) return hit;
    for (size_t i = 0; i < freeSpace.size(); ++i)
        if (FreeSpaceContains(freeSpace[i], x, y)) {
            hit.FreeSpace = static_cast<int>(i);
            return hit;
        }
    // The start node must hold the point itself; below it, a child is only
    // entered when its tile holds the point, so the descent ends on a node.
    if (!tiles.Has(start) || !TileContains(tiles.Tile(start), x, y)) return hit;
    TNodeId node = start;
    for (;;) {
        if (!tree.HasChildren(node)) break;
        TNodeId next = kNoNode;
        for (const TNodeId child : tree.Children(node))
            if (tiles.Has(child) && TileContains(tiles.Tile(child), x, y)) {
                next = child;
                break;
            }
        if (next == kNoNode) break;
        node = next;
    }
    hit.Node = node;
    return hit;
}

TTreemapHit TreemapPointToNode(const TFolderTree& tree, const TTreemapTiles& tiles,
                               std::span<const TFreeSpaceRect> freeSpace, TNodeId zoomRoot, int x,
                               int y) {
    if (zoomRoot != kNoNode) return TreemapHitTest(tree, tiles, {}, zoomRoot, x, y);
    for (const TViewSource& source : tree.Sources()) {
        const TTreemapHit hit =
            TreemapHitTest(tree, tiles, freeSpace, FindSourceRootNode(tree, source.Root), x, y);
        if (!hit.Empty()) return hit;
    }
    return {};
}

}  // namespace plenova
