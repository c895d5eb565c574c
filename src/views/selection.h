// The selected items of a view as (path, node) pairs: what exports, the
// clipboard and operations on files work on.
#pragma once

#include <string>
#include <vector>

#include "views/node_tree.h"
#include "views/view_source.h"

namespace plenova {

struct TSelectionItem {
    std::u16string Path;
    TNodeId Node = kNoNode;  // kNoNode: a folder the view has no node for
};

struct TSelectionOptions {
    bool FolderOfFiles = false;   // a selected file stands for its folder
    bool SkipNested = false;      // leave out nodes at or below one already listed
    bool KeepGroupNodes = false;  // a "Files in" node stays one item
    bool LongPathForm = false;    // paths in their long-path form
};

// Selected nodes in tree order; deleted records are left out and a group
// node gives its files unless KeepGroupNodes.
std::vector<TSelectionItem> CollectSelection(const TNodeTree& nodes,
                                             const std::vector<TViewSource>& sources,
                                             const TSelectionOptions& options = {});

// A Windows path (drive letter or "\\server") longer than 260 characters
// gets the "\\?\" or "\\?\UNC\" prefix; every other path is returned as it
// is: Linux paths have no such limit to escape.
std::u16string LongPathForm(std::u16string path);

}  // namespace plenova
