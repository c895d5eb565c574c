// The hint over a treemap tile: its path, size and allocation, and for a
// symbolic link on this machine what it points at (a broken one said so),
// for a sparse file that it is one.
#pragma once

#include <QString>

#include "views/folder_tree.h"
#include "views/size_format.h"

namespace plenova {

QString TileHint(const TFolderTree& tree, TNodeId id, const TSizeFormat& format);

// "Sparse file: 4.0 KB allocated of 1.0 GB" for a file with fewer blocks
// than its size needs; empty for the others.
QString SparseFileText(const TMFT_RECORD& r, const TSizeFormat& format);

}  // namespace plenova
