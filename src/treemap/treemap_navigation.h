// Moving through the treemap's tiles from the keyboard: to the next or the
// previous sibling, up to the parent, down into the largest child; only
// tiles the drawing laid out are reached, and never above the drawing's top
// (the zoomed folder, or the sources).
#pragma once

#include <QString>

#include "treemap/treemap_tiles.h"
#include "views/folder_tree.h"
#include "views/size_format.h"

namespace plenova {

enum class TTileStep { Next, Previous, Parent, Child };

// top: the zoomed node, or kRootNode for the sources side by side.
// The tile reached from `from` by step; `from` itself where there is none.
TNodeId StepTile(const TFolderTree& tree, const TTreemapTiles& tiles, TNodeId top, TNodeId from,
                 TTileStep step);

// The tile the keyboard starts on: the first tile below top with one.
TNodeId FirstTile(const TFolderTree& tree, const TTreemapTiles& tiles, TNodeId top);

// What a screen reader says of a tile: "name, size, share of parent".
QString TileAnnouncement(const TFolderTree& tree, TNodeId id, const TSizeFormat& format);

}  // namespace plenova
