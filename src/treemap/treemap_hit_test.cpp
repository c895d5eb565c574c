/*
 * Finds what a pixel of the drawing lies on. Top tiles are tried in turn; for each, free space is
 * checked first and wins over tiles, then the search steps from the top tile into the first child
 * holding the point until no child does.
 */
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

// The sum is truncated, not its parts: x 10.5 with width 5.5 covers pixels 10 to 16, not 10 to 15.
bool TileContains(const TTileRect& tile, int x, int y) {
    return x >= Trunc(tile.x) && x <= Trunc(tile.x + tile.width) && y >= Trunc(tile.y) &&
           y <= Trunc(tile.y + tile.height);
}

TTreemapHit TreemapHitTest(const TTreemapTiles& tiles, std::span<const TFreeSpaceRect> freeSpace,
                           TTileIndex start, int x, int y) {
    TTreemapHit hit;
    // An invalid start gives an empty hit even over free space.
    if (!tiles.Valid(start)) return hit;
    for (size_t i = 0; i < freeSpace.size(); ++i)
        if (FreeSpaceContains(freeSpace[i], x, y)) {
            hit.FreeSpace = static_cast<int>(i);
            return hit;
        }
    // The start tile must hold the point itself; below it, a child is only
    // entered when its tile holds the point, so the descent ends on a tile.
    if (!TileContains(tiles[start].Rect, x, y)) return hit;
    TTileIndex tile = start;
    for (;;) {
        TTileIndex next = kNoTile;
        const TTile& at = tiles[tile];
        // Children lie consecutively from FirstChild. The first match is final; its siblings are
        // not tried later.
        for (uint32_t k = 0; k < at.ChildCount; ++k)
            if (TileContains(tiles[at.FirstChild + k].Rect, x, y)) {
                next = at.FirstChild + k;
                break;
            }
        if (next == kNoTile) break;
        tile = next;
    }
    hit.Tile = tile;
    return hit;
}

TTreemapHit TreemapPointToTile(const TTreemapTiles& tiles,
                               std::span<const TFreeSpaceRect> freeSpace, int x, int y) {
    for (const TTileIndex top : tiles.Tops()) {
        const TTreemapHit hit = TreemapHitTest(tiles, freeSpace, top, x, y);
        if (!hit.Empty()) return hit;
    }
    return {};
}

}  // namespace plenova
