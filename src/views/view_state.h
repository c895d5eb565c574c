// What the user had open and selected, remembered by path across a rescan
// and restored on the new tree when the same target was scanned again.
#pragma once

#include <string>
#include <vector>

#include "views/file_list.h"
#include "views/folder_tree.h"

namespace plenova {

struct TRememberedNode {
    std::u16string Path;
    bool Group = false;  // a "Files in" node: found again as its folder's group child
    bool operator==(const TRememberedNode&) const = default;
};

struct TViewState {
    std::vector<TRememberedNode> Visible;       // folder-tree nodes whose ancestors are expanded
    std::vector<TRememberedNode> TreeSelected;  // selected folder-tree nodes
    std::vector<std::u16string> FileListSelected;
    TRememberedNode ZoomRoot;  // the treemap's zoom root; empty path when not zoomed
    bool Empty() const {
        return Visible.empty() && TreeSelected.empty() && FileListSelected.empty();
    }
};

// Deleted records are not remembered. zoomRoot: the treemap's zoom node or
// kNoNode.
TViewState SaveViewState(const TFolderTree& tree, const TFileList& files,
                         TNodeId zoomRoot = kNoNode);

// Only when something was remembered and the new tree's first top-level node
// has the path of the first remembered visible node: makes the remembered
// nodes visible, selects the remembered tree nodes and the file-list rows
// with the remembered paths. True when it restored.
bool RestoreViewState(TFolderTree& tree, TFileList& files, const TViewState& state);

}  // namespace plenova
