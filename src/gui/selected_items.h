// The files and folders of this machine the folder tree has selected: what
// the shell operations act on. A group stands for its files; records
// already removed are left out, and so are the scanned folders themselves
// unless asked for (opening one is fine, removing one is not offered).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ntfs_files.h"
#include "views/folder_tree.h"

namespace plenova {

struct TSelectedItem {
    TNTFS_FILES* store;
    PMFT_RECORD record;
    std::string path;  // bytes
    uint64_t size;
};

std::vector<TSelectedItem> SelectedLocalItems(TFolderTree& tree, bool withSourceRoots = false);

// Whether any source of the tree holds files of this machine.
bool HasLocalSources(const TFolderTree& tree);

}  // namespace plenova
