/*
 * Converts colours to hue, luminance and saturation and back in whole numbers, and derives greys,
 * darker shades and the sort column's background from that. ScaleLuminance makes the round trip:
 * it takes a colour apart, changes the luminance alone and puts it together again. Divisions add
 * half the divisor where they round to nearest, so a changed constant must keep its matching half.
 */
#include "views/hls_colour.h"

#include <algorithm>
#include <cmath>

namespace plenova {

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

// Level of one channel between n1 (low) and n2 (high). It rises over hues 0 to 40, stays high to
// 120, falls until 160 and is low after that. One wrap is enough because callers shift a 0-240 hue
// by 80 at most. With levels 0 and 240, hue 20 gives 120.
int HueToRgb(int n1, int n2, int hue) {
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + (((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6));
    return n1;
}

uint32_t Channel(int value) {
    return static_cast<uint32_t>(std::clamp(value, 0, kRgbMax));
}

}  // namespace

THls ColorRGBToHLS(uint32_t colour) {
    const int r = static_cast<int>(RedOf(colour));
    const int g = static_cast<int>(GreenOf(colour));
    const int b = static_cast<int>(BlueOf(colour));
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    THls hls;
    hls.Luminance = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // Greys leave here with saturation 0; the steps below divide by the span, which would be zero.
    if (cMax == cMin) {
        hls.Hue = kUndefinedHue;
        return hls;
    }
    const int sum = cMax + cMin;
    const int span = cMax - cMin;
    // Neither divisor can be zero, since the largest and smallest channel differ.
    if (hls.Luminance <= kHlsMax / 2)
        hls.Saturation = (span * kHlsMax + sum / 2) / sum;
    else
        hls.Saturation = (span * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
    const int rDelta = ((cMax - r) * (kHlsMax / 6) + span / 2) / span;
    const int gDelta = ((cMax - g) * (kHlsMax / 6) + span / 2) / span;
    const int bDelta = ((cMax - b) * (kHlsMax / 6) + span / 2) / span;
    // On a tie red goes before green and green before blue. Magenta, red and blue both 255, gives
    // 0 - 40 = -40, which the wrap below turns into 200.
    if (r == cMax)
        hls.Hue = bDelta - gDelta;
    else if (g == cMax)
        hls.Hue = kHlsMax / 3 + rDelta - bDelta;
    else
        hls.Hue = 2 * kHlsMax / 3 + gDelta - rDelta;
    if (hls.Hue < 0) hls.Hue += kHlsMax;
    if (hls.Hue > kHlsMax) hls.Hue -= kHlsMax;
    return hls;
}

uint32_t ColorHLSToRGB(const THls& hls) {
    const int l = hls.Luminance;
    const int s = hls.Saturation;
    if (s == 0) {
        const uint32_t grey = Channel(l * kRgbMax / kHlsMax);
        return MakeColour(grey, grey, grey);
    }
    // The high level; the low one mirrors it around the luminance. Luminance 120 with saturation
    // 240 gives 240 and 0.
    const int magic2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                        : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    const int magic1 = 2 * l - magic2;
    auto scale = [&](int hue) {
        return Channel((HueToRgb(magic1, magic2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax);
    };
    return MakeColour(scale(hls.Hue + kHlsMax / 3), scale(hls.Hue), scale(hls.Hue - kHlsMax / 3));
}

uint32_t ScaleLuminance(uint32_t colour, double factor) {
    THls hls = ColorRGBToHLS(colour);
    hls.Luminance = std::max(0, static_cast<int>(std::trunc(hls.Luminance * factor)));
    return ColorHLSToRGB(hls);
}

uint32_t GreyOf(uint32_t colour) {
    // Rounds half to even, as the settings this mirrors do.
    const auto g = static_cast<uint32_t>(
        std::nearbyint(0.3 * RedOf(colour) + 0.6 * GreenOf(colour) + 0.1 * BlueOf(colour)));
    return MakeColour(g, g, g);
}

uint32_t SortColumnBackground(uint32_t windowColour, bool darkTheme) {
    const int step = darkTheme ? 16 : -16;
    // The channel is made signed first: an unsigned one below 16 would wrap round instead of
    // stopping at 0.
    auto shift = [&](uint32_t channel) { return Channel(static_cast<int>(channel) + step); };
    return MakeColour(shift(RedOf(windowColour)), shift(GreenOf(windowColour)),
                      shift(BlueOf(windowColour)));
}

}  // namespace plenova
