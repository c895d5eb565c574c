// Hue, luminance and saturation on the 0-240 scale the colour settings use,
// and the colour arithmetic the views and the treemap share. Colours are
// 0xBBGGRR (red in the low byte).
#pragma once

#include <cstdint>

namespace plenova {

struct THls {
    int Hue = 0;         // 0-240; 160 for greys (no hue)
    int Luminance = 0;   // 0-240
    int Saturation = 0;  // 0-240
};

THls ColorRGBToHLS(uint32_t colour);
// Channels above 255 (a luminance beyond 240) are limited to 255.
uint32_t ColorHLSToRGB(const THls& hls);
// Luminance × factor, truncated, not below 0.
uint32_t ScaleLuminance(uint32_t colour, double factor);

inline uint32_t RedOf(uint32_t c) {
    return c & 0xFF;
}
inline uint32_t GreenOf(uint32_t c) {
    return (c >> 8) & 0xFF;
}
inline uint32_t BlueOf(uint32_t c) {
    return (c >> 16) & 0xFF;
}
inline uint32_t MakeColour(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

// The grey of the same brightness: Round(0.3 red + 0.6 green + 0.1 blue).
uint32_t GreyOf(uint32_t colour);

// Background of a list's sort column: the window colour with every channel
// 16 darker (light theme) or 16 lighter (dark theme), kept within 0-255.
uint32_t SortColumnBackground(uint32_t windowColour, bool darkTheme);

}  // namespace plenova
