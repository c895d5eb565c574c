// What a treemap drawing shows, in plain types (a job hands it to the
// drawing library without drawing itself): the sources, how folders' files
// are grouped, and the tree's order (the layout follows it when the tree is
// sorted largest first; each tile's children are listed in it). The drawing
// reads the records through it, never the tree's nodes.
#pragma once

#include <vector>

#include "views/folder_tree.h"
#include "views/view_source.h"

namespace plenova {

struct TTreemapInput {
    std::vector<TViewSource> Sources;
    TFileGrouping Grouping;
    TTreeColumn SortColumn = kTreeAllocated;
    bool SortDescending = true;
};

// The tree's sources, grouping and order.
inline TTreemapInput TreemapInputOf(const TFolderTree& tree) {
    return {tree.Sources(), tree.Grouping(), tree.SortColumn(), tree.SortDescending()};
}

}  // namespace plenova
