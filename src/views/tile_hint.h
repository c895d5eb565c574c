// The hint over a treemap tile: its path, size and allocation, and for a
// symbolic link on this machine what it points at (a broken one said so),
// for a sparse file that it is one.
#pragma once

#include <QString>

#include "views/folder_tree.h"
#include "views/size_format.h"

namespace plenova {

// The hint of the item of source shown (a group's is its folder's path with
// the group's totals); while the scan is compared, with the change.
QString TileHint(const std::vector<TViewSource>& sources, uint16_t source, const TTreeItem& item,
                 const TSizeFormat& format, const TTreeComparison* comparison = nullptr);

// The hint of the item a node of the tree shows.
QString TileHint(const TFolderTree& tree, TNodeId id, const TSizeFormat& format);

}  // namespace plenova
