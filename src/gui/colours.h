// Colours as the views and the configuration write them (0xBBGGRR), and
// whether the palette in use is the dark theme's.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace plenova {

inline QColor FromBgr(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline bool IsDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

}  // namespace plenova
