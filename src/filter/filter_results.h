// The include and exclude filters applied to a whole store.
#pragma once

#include <string_view>

#include "engine/ntfs_files.h"

namespace plenova {

// Marks the store's records hidden by the include and exclude filters
// (Filtered); folders stay visible when anything inside does. Without
// force, blank texts leave the marks as they are.
void FilterResults(TNTFS_FILES& store, std::u16string_view FilterInclude,
                   std::u16string_view FilterExclude, bool ForceFilterFlag, bool FilterFullPath,
                   bool FoldersOnlyFlag);

}  // namespace plenova
