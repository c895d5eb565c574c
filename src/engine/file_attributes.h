// The attribute bits records carry (the Windows file attributes), as the
// folder walk and the imports set them from what Linux reports.
#pragma once

#include <cstdint>

namespace plenova {

inline constexpr uint32_t kAttrReadOnly = 0x1;  // no write permission for anyone
inline constexpr uint32_t kAttrHidden = 0x2;    // the name starts with "."
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrSparse = 0x200;   // fewer blocks than the size needs
inline constexpr uint32_t kAttrSymlink = 0x400;  // a symbolic link (a reparse point there)

}  // namespace plenova
