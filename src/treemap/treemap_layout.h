// The squarified strip layout: a folder's area is cut into columns and rows
// of children whose areas are proportional to their amounts, each strip grown
// while it makes its tiles no less square.
#pragma once

#include <cstdint>
#include <span>

#include "treemap/treemap_tiles.h"

namespace plenova {

struct TLayoutRect {
    float x = 0, y = 0, width = 0, height = 0;
};

inline constexpr int kMaxLayoutLevel = 1000;     // strips per folder: 999
inline constexpr size_t kMaxStripStart = 49999;  // no child beyond starts a strip

// Gives every child (its amount in amounts, normally largest first) a
// rectangle inside rect, rects[i] for amounts[i], from start on. Children
// beyond the limits get empty rectangles.
void LayoutChildren(std::span<TTileRect> rects, std::span<const uint64_t> amounts, TLayoutRect rect,
                    int level = 1, size_t start = 0);

}  // namespace plenova
