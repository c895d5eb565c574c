// What the user had open and selected, remembered across a rescan and
// restored on the new tree when the same target was scanned again. The
// remembered nodes form a tree of names (each names its parent), never of
// whole paths: saving and restoring cost time and memory in proportion to
// the rows remembered, however deep they lie.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "views/file_list.h"
#include "views/folder_tree.h"

namespace plenova {

struct TViewState {
    struct TNode {
        int32_t Parent = -1;                     // index of the parent node; -1 for a source root
        uint32_t NameStart = 0, NameLength = 0;  // in Names; a source root's is its path
        uint8_t Flags = 0;
    };
    static constexpr uint8_t kGroup = 0x1;  // a "Files in" node (found by kind, not by name)
    static constexpr uint8_t kShown = 0x2;  // every folder above it was open
    static constexpr uint8_t kSelected = 0x4;

    std::vector<TNode> Nodes;  // parents before children
    std::u16string Names;      // every node's name, one after another
    std::vector<std::u16string> FileListSelected;

    bool Empty() const { return Nodes.empty() && FileListSelected.empty(); }
    std::u16string_view NameOf(const TNode& node) const {
        return std::u16string_view(Names).substr(node.NameStart, node.NameLength);
    }
};

// Deleted records are not remembered (as shown or selected).
TViewState SaveViewState(const TFolderTree& tree, const TFileList& files);

// Only when something was remembered and the new tree's first top-level node
// has the path of the first remembered source root: opens what was shown,
// selects the remembered tree nodes and the file-list rows with the
// remembered paths. True when it restored.
bool RestoreViewState(TFolderTree& tree, TFileList& files, const TViewState& state);

}  // namespace plenova
