// Colours as the views and the configuration write them (0xBBGGRR), and
// whether the palette in use is the dark theme's.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

#include "views/hls_colour.h"

namespace plenova {

inline QColor FromBgr(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline bool IsDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

inline uint32_t ToBgr(const QColor& colour) {
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

// The selected rows of the folder tree, the file list and the file types:
// grey 200 in the light look (the text stays dark), the highlight at 0.8 of
// its luminance in the dark one.
inline QColor ListSelectionColour(const QPalette& palette) {
    if (!IsDarkPalette(palette)) return QColor(200, 200, 200);
    return FromBgr(ScaleLuminance(ToBgr(palette.color(QPalette::Highlight)), 0.8));
}

}  // namespace plenova
