// Cushion shading: every tile is lit as a quadratic height field built from
// one ridge per nesting level and direction, so nesting shows without
// drawn borders.
#pragma once

#include <QImage>
#include <cstdint>

namespace plenova {

inline constexpr float kCushionHeight = 0.18f;
inline constexpr float kCushionScale = 0.91f;

// z(x, y) = s1·x² + s0·x + s3·y² + s2·y
struct TCushionSurface {
    float s[4] = {0, 0, 0, 0};
};

// A parabola over [a, b] that is 0 at both ends and h high in the middle;
// nothing when Trunc(b - a) is 0.
void AddRidge(TCushionSurface& surface, bool xDirection, float a, float b, float h);

struct TShading {
    float brightness = 0.88f;
    float paletteBrightness = 0.6f;
    float Ia = 0.13f;  // ambient light
    float Is = 0.87f;  // directional light (tm_Is)
    float Lx, Ly, Lz;  // light direction (-1, -1, 10), normalised
    bool GradientEnabled = true;
    bool FastDraw = true;  // on screen: every second pixel computed
    TShading();
    // Gray mode: palette brightness and brightness 1, no ambient light.
    static TShading Gray(const TShading& from);
};

// Shades the pixels of the rectangle (columns Trunc(x1 + 0.5) .. Trunc(x2 -
// 0.5), rows likewise, inclusive) of an RGB888 image in colour (0xBBGGRR).
void RenderCushion(QImage& image, float x1, float x2, float y1, float y2,
                   const TCushionSurface& surface, uint32_t colour, const TShading& shading);

// The intensity factor of one pixel, for tests and the colour swatch.
float CushionIntensity(const TCushionSurface& surface, float x, float y, bool edge,
                       const TShading& shading);

}  // namespace plenova
