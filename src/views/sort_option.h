// The order the sortby option asks for, in the folder tree and the file
// list: 0 name ascending, 1 size, 2 allocated, 3 modified (descending).
// Any other value asks for none: a job then sorts by name, the window keeps
// its own order.
#pragma once

#include <optional>
#include <utility>

#include "views/file_list.h"
#include "views/folder_tree.h"

namespace plenova {

std::optional<std::pair<TTreeColumn, bool>> TreeSortOfOption(int sortby);
std::optional<std::pair<TFileColumn, bool>> FileSortOfOption(int sortby);

}  // namespace plenova
