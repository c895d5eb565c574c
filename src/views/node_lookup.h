// Finding a node of the folder tree, or a record below a folder, by path.
// Names match exactly when a sibling of that exact name exists, else
// ignoring case and accents as everywhere in the views: a case-sensitive
// file system may hold "A" and "a" side by side.
#pragma once

#include <string>
#include <string_view>

#include "engine/mft_record.h"
#include "views/folder_tree.h"

namespace plenova {

// The node showing the full path (as GetRecordPath writes it), or kNoNode;
// the nodes on the way down are built.
// A folder's path finds the folder; a file in a "Files in" group is found
// inside the group.
TNodeId FindNodeByPath(TFolderTree& tree, std::u16string_view path);

// The record at path below root, the names separated by separator, looked
// up through the records' Children lists; nullptr when missing.
PMFT_RECORD FindRecordByPath(PMFT_RECORD root, std::u16string_view path, char16_t separator);

// The node showing the item, building nodes on the way down from its
// source's top-level node; kNoNode when the tree does not show it (a
// filtered record, another tree's, or one at no source of the tree).
TNodeId FindNodeOfItem(TFolderTree& tree, const TTreeItem& item);

// A node kept by its path, to be found in another tree (a rescan's, or the
// one loaded after a change).
struct TNodeAddress {
    std::u16string Path;  // the node's full path (a group's folder's)
    bool Group = false;   // the folder's "Files in" node rather than the folder
    bool Empty() const { return Path.empty(); }
};

TNodeAddress AddressOf(const TFolderTree& tree, TNodeId id);
// The node at the address in tree, or kNoNode when it is not there.
TNodeId FindAddress(TFolderTree& tree, const TNodeAddress& address);

}  // namespace plenova
