// Which node the treemap zooms to and out to, and finding a zoom node again
// in a rebuilt tree (node ids do not survive a rebuild; paths do).
#pragma once

#include <string>

#include "views/folder_tree.h"

namespace plenova {

// The zoom target of the selection: its first item in tree order (deleted
// records and items below a collected one left out). A folder is its own
// target, a file gives the node that holds it (its folder or "Files in"
// node), a "Files in" node gives its folder. kNoNode when nothing is
// selected.
TNodeId ZoomTarget(const TFolderTree& tree);

// One level out from zoom: its parent, passing over a "Files in" node;
// kNoNode when that ends the zoom (the parent is the invisible root).
TNodeId UnzoomTarget(const TFolderTree& tree, TNodeId zoom);

}  // namespace plenova
