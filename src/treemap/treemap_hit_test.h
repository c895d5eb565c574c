// What lies under a point of a treemap drawing: the deepest tile that holds
// it, or a source's free space. Tiles are tested with their edges truncated
// to whole pixels and inclusive, children in the tree's order, so a point
// on an edge two tiles share belongs to the one listed first.
#pragma once

#include <span>

#include "treemap/draw_treemap.h"

namespace plenova {

struct TTreemapHit {
    TTileIndex Tile = kNoTile;
    int FreeSpace = -1;  // index of the source whose free space holds the point
    bool Empty() const { return Tile == kNoTile && FreeSpace < 0; }
};

// Whether the pixel (x, y) lies in the tile, edges truncated and inclusive.
bool TileContains(const TTileRect& tile, int x, int y);

// Searches from start downwards without recursion (trees may be thousands
// of levels deep). freeSpace: the free-space rectangles of the drawing, when
// free space is shown and the total space is known; empty otherwise.
TTreemapHit TreemapHitTest(const TTreemapTiles& tiles, std::span<const TFreeSpaceRect> freeSpace,
                           TTileIndex start, int x, int y);

// The point tested from each of the drawing's top tiles (the sources in
// store order, or the zoomed item) until one holds it.
TTreemapHit TreemapPointToTile(const TTreemapTiles& tiles,
                               std::span<const TFreeSpaceRect> freeSpace, int x, int y);

}  // namespace plenova
