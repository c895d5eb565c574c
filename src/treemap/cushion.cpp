/*
 * Turns a tile's summed ridges into lit pixels. AddRidge accumulates slope coefficients in a
 * TCushionSurface, and RenderCushion derives a normal from them at each computed pixel centre,
 * lights it through Cosine and scales the three colour channels. CushionIntensity repeats that
 * arithmetic for a single pixel, so a change to the lighting formula has to be made in both.
 */
#include "treemap/cushion.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace plenova {

namespace {

// 1/√q by the bit-level approximation and one Newton step.
inline float InverseSqrt(float q) {
    const float g = std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<uint32_t>(q) >> 1));
    return g * (1.5f - 0.5f * q * g * g);
}

inline float Cosine(float nx, float ny, const TShading& s) {
    if (!s.GradientEnabled) return 0.85f;
    // The normal is (nx, ny, 1), so the root's argument is at least 1 and never zero.
    const float cosa = (nx * s.Lx + ny * s.Ly + s.Lz) * InverseSqrt(nx * nx + ny * ny + 1.0f);
    return std::min(cosa, 1.0f);
}

inline uint8_t Channel(uint32_t value, float intensity) {
    const float v = static_cast<float>(value) * intensity;
    // Clamped before the cast, since converting an out-of-range float to uint8_t is undefined.
    return v >= 255.0f ? 255 : (v <= 0.0f ? 0 : static_cast<uint8_t>(v));
}

}  // namespace

TShading::TShading() {
    // 102 is 1 + 1 + 100, the squared length of the light vector.
    const float length = std::sqrt(102.0f);
    Lx = -1.0f / length;
    Ly = -1.0f / length;
    Lz = 10.0f / length;
}

TShading TShading::Gray(const TShading& from) {
    TShading gray = from;
    gray.brightness = 1.0f;
    gray.paletteBrightness = 1.0f;
    gray.Ia = 0.0f;
    gray.Is = 1.0f;
    return gray;
}

void AddRidge(TCushionSurface& surface, bool xDirection, float a, float b, float h) {
    if (std::trunc(b - a) == 0) return;
    // The constant term is dropped because only slopes are lit. For a = 0, b = 10, h = 0.18, k is
    // 0.072 and the slope runs from 0.72 through 0 at 5 to -0.72.
    const float k = 4.0f * h / (b - a);
    const int linear = xDirection ? 0 : 2;
    surface.s[linear] += k * (a + b);
    surface.s[linear + 1] -= k;
}

float CushionIntensity(const TCushionSurface& s, float x, float y, bool edge,
                       const TShading& shading) {
    const float nx = -(2.0f * s.s[1] * (x + 0.5f) + s.s[0]);
    const float ny = -(2.0f * s.s[3] * (y + 0.5f) + s.s[2]);
    float cosa = Cosine(nx, ny, shading);
    if (edge) cosa *= 0.8f;
    const float t = shading.brightness / shading.paletteBrightness;
    return std::max(0.0f, (shading.Is * cosa + shading.Ia) * t);
}

void RenderCushion(QImage& image, float x1, float x2, float y1, float y2, const TCushionSurface& s,
                   uint32_t colour, const TShading& shading) {
    const int firstX = static_cast<int>(std::trunc(x1 + 0.5f));
    // Neighbours sharing an edge don't overlap: with the edge at 10, one tile ends at column 9 and
    // the next starts at 10.
    const int lastX = static_cast<int>(std::trunc(x2 - 0.5f));
    const int firstY = static_cast<int>(std::trunc(y1 + 0.5f));
    const int lastY = static_cast<int>(std::trunc(y2 - 0.5f));
    if (firstX > lastX || firstY > lastY) return;
    // Darker bottom and right edges only on tiles of at least 5 × 5 pixels.
    const float e = (lastX - firstX < 5 || lastY - firstY < 5) ? 1.0f : 0.8f;
    const float t = shading.brightness / shading.paletteBrightness;
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    const int width = image.width(), height = image.height();
    // Rows may be padded, so they are stepped by stride, not by 3 * width.
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits();
    for (int y = std::max(firstY, 0); y <= lastY && y < height; ++y) {
        const float ny = -(2.0f * s.s[3] * (static_cast<float>(y) + 0.5f) + s.s[2]);
        uchar* line = bits + stride * y;
        for (int x = firstX; x <= lastX;) {
            const float nx = -(2.0f * s.s[1] * (static_cast<float>(x) + 0.5f) + s.s[0]);
            float cosa = Cosine(nx, ny, shading);
            if (x == lastX || y == lastY) cosa *= e;
            const float intensity = (shading.Is * cosa + shading.Ia) * t;
            const uint8_t r = Channel(red, intensity), g = Channel(green, intensity),
                          b = Channel(blue, intensity);
            // The last column is never half of a pair, so its edge darkening stays one pixel wide.
            const bool twice = shading.FastDraw && x + 1 < lastX;
            for (int k = 0; k < (twice ? 2 : 1); ++k) {
                const int column = x + k;
                // Skips only the write, so clipping at the left doesn't shift the pairing.
                if (column < 0 || column >= width) continue;
                uchar* pixel = line + 3 * column;
                pixel[0] = r;
                pixel[1] = g;
                pixel[2] = b;
            }
            x += twice ? 2 : 1;
        }
    }
}

}  // namespace plenova
