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

// A node kept by its path, to be found in another tree.
struct TNodeAddress {
    std::u16string Path;  // the node's full path (a group's folder's)
    bool Group = false;   // the folder's "Files in" node rather than the folder
    bool Empty() const { return Path.empty(); }
};

TNodeAddress AddressOf(const TFolderTree& tree, TNodeId id);
// The node at the address in tree, or kNoNode when it is not there.
TNodeId FindAddress(const TFolderTree& tree, const TNodeAddress& address);

}  // namespace plenova
