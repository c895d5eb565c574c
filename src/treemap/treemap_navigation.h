// Moving through the treemap's tiles from the keyboard: to the next or the
// previous sibling, up to the parent, down into the first child (the
// largest, in the tree's usual order); only tiles the drawing drew are
// reached, and never above the drawing's top (the zoomed folder, or the
// sources).
#pragma once

#include <QString>

#include "treemap/treemap_tiles.h"
#include "views/folder_tree.h"
#include "views/size_format.h"

namespace plenova {

enum class TTileStep { Next, Previous, Parent, Child };

// The order siblings are listed in: the tree's sort column and direction.
struct TTileOrder {
    TTreeColumn Column = kTreeAllocated;
    bool Descending = true;
};

// The tile reached from `from` by step; `from` itself where there is none,
// the first tile when `from` is none.
TTileIndex StepTile(const TTreemapTiles& tiles, const TTileOrder& order, TTileIndex from,
                    TTileStep step);

// The tile the keyboard starts on: the first of the drawing's top tiles.
TTileIndex FirstTile(const TTreemapTiles& tiles, const TTileOrder& order);

// What a screen reader says of a tile: "name, size, share of parent".
QString TileAnnouncement(const TFolderTree& tree, TNodeId id, const TSizeFormat& format);

}  // namespace plenova
