/*
 * Maps a sortby number to a column and a flag that is true for descending, once for the folder
 * tree and once for the file list; both switches use the same numbering, so a new value has to be
 * considered in each.
 */
#include "views/sort_option.h"

namespace plenova {

std::optional<std::pair<TTreeColumn, bool>> TreeSortOfOption(int sortby) {
    switch (sortby) {
        case 0:
            return std::pair{kTreeFolder, false};
        case 1:
            return std::pair{kTreeSize, true};
        case 2:
            return std::pair{kTreeAllocated, true};
        case 3:
            return std::pair{kTreeModified, true};
        default:
            return std::nullopt;
    }
}

std::optional<std::pair<TFileColumn, bool>> FileSortOfOption(int sortby) {
    switch (sortby) {
        case 0:
            return std::pair{kFileName, false};
        case 1:
            return std::pair{kFileSize, true};
        case 2:
            return std::pair{kFileAllocated, true};
        case 3:
            return std::pair{kFileModified, true};
        default:
            return std::nullopt;
    }
}

}  // namespace plenova
