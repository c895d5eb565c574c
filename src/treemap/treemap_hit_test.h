// What lies under a point of a treemap drawing: the deepest node whose tile
// holds it, or a source's free space. Tiles are tested with their edges
// truncated to whole pixels and inclusive, children in the tree's order, so
// a point on an edge two tiles share belongs to the one listed first.
#pragma once

#include <span>

#include "treemap/draw_treemap.h"

namespace plenova {

struct TTreemapHit {
    TNodeId Node = kNoNode;
    int FreeSpace = -1;  // index of the source whose free space holds the point
    bool Empty() const { return Node == kNoNode && FreeSpace < 0; }
};

// Whether the pixel (x, y) lies in the tile, edges truncated and inclusive.
bool TileContains(const TTileRect& tile, int x, int y);

// Searches from start downwards without recursion (trees may be thousands
// of levels deep). freeSpace: the free-space rectangles of the drawing, when
// free space is shown and the total space is known; empty otherwise.
TTreemapHit TreemapHitTest(const TFolderTree& tree, const TTreemapTiles& tiles,
                           std::span<const TFreeSpaceRect> freeSpace, TNodeId start, int x, int y);

// The point tested from the zoom node, or (not zoomed) from each source's
// top-level node in store order until one holds it.
TTreemapHit TreemapPointToNode(const TFolderTree& tree, const TTreemapTiles& tiles,
                               std::span<const TFreeSpaceRect> freeSpace, TNodeId zoomRoot, int x,
                               int y);

}  // namespace plenova
