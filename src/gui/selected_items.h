// The files and folders of this machine (and of its portable devices) the
// folder tree has selected: what the shell operations act on. A group stands for its files; records
// already removed are left out, and so are the scanned folders themselves
// unless asked for (opening one is fine, removing one is not offered).
#pragma once

#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ntfs_files.h"
#include "views/file_list.h"
#include "views/folder_tree.h"

namespace plenova {

struct TSelectedItem {
    TNTFS_FILES* store;
    PMFT_RECORD record;
    std::string path;  // bytes; of a portable device's item its "mtp://" address
    uint64_t size;
    bool device = false;  // an item of a portable device
};

// Items inside a selected folder are left out (see WithoutNestedItems).
std::vector<TSelectedItem> SelectedLocalItems(TFolderTree& tree, bool withSourceRoots = false);
// The File View's selected rows of this machine's sources, likewise.
std::vector<TSelectedItem> SelectedLocalItems(const TFileList& list);

// The items without those inside another selected folder: a folder trashed,
// deleted or copied takes its contents along, and acting on an item inside
// it again would fail ("not found") or copy it twice. The order is kept.
std::vector<TSelectedItem> WithoutNestedItems(std::vector<TSelectedItem> items);

// Where the shell operations take their items: the selection of the list
// that asked (its item menu, or the one with the keyboard focus).
using TItemSource = std::function<std::vector<TSelectedItem>(bool withSourceRoots)>;

// The selected rows' paths as the lists show them, of any source (Copy
// Path).
QStringList SelectedPaths(const TFolderTree& tree);
QStringList SelectedPaths(const TFileList& list);

// Whether any source of the tree holds files of this machine.
bool HasLocalSources(const TFolderTree& tree);
// Whether any source holds items the desktop can act on: files of this
// machine, or items of a connected portable device (by their address).
bool HasItemSources(const TFolderTree& tree);

}  // namespace plenova
