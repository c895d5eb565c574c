// Capacity of one scan source, shown in the header and written into exports.
#pragma once

#include <cstdint>
#include <string>

namespace plenova {

struct TDiskSizeInfo {
    std::u16string itempath;
    bool hastotalandfreespace = false;
    uint64_t totalspace = 0;
    uint64_t freespace = 0;
    uint64_t reservedspace = 0;
    uint64_t usedspace = 0;
};

}  // namespace plenova
