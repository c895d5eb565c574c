#include "treemap/cushion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "treemap/treemap_colours.h"
#include "views/hls_colour.h"

namespace plenova {
namespace {

QImage Canvas(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::black);
    return image;
}

int Red(const QImage& image, int x, int y) {
    return image.constScanLine(y)[3 * x];
}

TEST(Cushion, FlatSurfaceAndRidges) {
    const TShading shading;
    // Straight down the light: cos = 10/√102, within the approximation.
    const float flat = CushionIntensity({}, 5, 5, false, shading);
    EXPECT_NEAR(flat, (0.87f * 10 / std::sqrt(102.0f) + 0.13f) * 0.88f / 0.6f, 0.003f);
    // A ridge is a parabola, level at both ends and h above them in the middle
    // (the surface keeps no constant term: only its slopes light the pixels).
    TCushionSurface s;
    AddRidge(s, true, 2, 12, 1.0f);
    EXPECT_FLOAT_EQ(s.s[0], 5.6f);   // k (a + b) with k = 4h/(b - a)
    EXPECT_FLOAT_EQ(s.s[1], -0.4f);  // -k
    auto z = [&](float x) { return s.s[1] * x * x + s.s[0] * x; };
    EXPECT_NEAR(z(2), z(12), 1e-4);
    EXPECT_NEAR(z(7) - z(2), 10.0f, 1e-3);  // h × (b − a) in pixel units
    EXPECT_GT(z(7), z(6));
    EXPECT_GT(z(7), z(8));
    // The light comes from the upper left: the left slope is brighter.
    EXPECT_GT(CushionIntensity(s, 3, 5, false, shading),
              CushionIntensity(s, 10, 5, false, shading));
    TCushionSurface none;
    AddRidge(none, true, 3, 3.9f, 1.0f);  // Trunc(b - a) = 0
    EXPECT_EQ(none.s[0], 0.0f);
}

TEST(Cushion, FlatTilesEdgesAndLimits) {
    TShading flat;
    flat.GradientEnabled = false;
    flat.FastDraw = false;
    QImage image = Canvas(20, 20);
    RenderCushion(image, 0, 10, 0, 10, {}, 0x646464, flat);  // columns and rows 0..9
    EXPECT_EQ(Red(image, 3, 3), 127);  // Trunc(100 × (0.87 × 0.85 + 0.13) × 0.88/0.6)
    EXPECT_EQ(Red(image, 9, 3), 105);  // the last column: cos × 0.8
    EXPECT_EQ(Red(image, 3, 9), 105);
    EXPECT_EQ(Red(image, 10, 3), 0);  // nothing outside the tile
    RenderCushion(image, 0, 10, 0, 10, {}, 0xF0F0F0, flat);
    EXPECT_EQ(Red(image, 3, 3), 255);  // limited to 255

    // Spans below 5 pixels keep their edges: 4 × 10 and 5 × 5 pixel tiles.
    QImage small = Canvas(20, 20);
    RenderCushion(small, 0, 4, 0, 10, {}, 0x646464, flat);
    EXPECT_EQ(Red(small, 3, 3), 127);
    RenderCushion(small, 10, 15, 10, 15, {}, 0x646464, flat);
    EXPECT_EQ(Red(small, 14, 14), 127);
    RenderCushion(small, 10, 16, 0, 6, {}, 0x646464, flat);  // spans of 5
    EXPECT_EQ(Red(small, 15, 2), 105);

    // Narrower than a pixel after truncation: nothing at all.
    QImage thin = Canvas(10, 10);
    RenderCushion(thin, 3.6f, 4.4f, 0, 10, {}, 0xFFFFFF, flat);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(Red(thin, x, 5), 0);
}

TEST(Cushion, FastDrawGrayAndNegativeLight) {
    TShading fast;
    TCushionSurface s;
    AddRidge(s, true, 0, 9, 0.5f);
    AddRidge(s, false, 0, 9, 0.5f);
    QImage image = Canvas(9, 9);
    RenderCushion(image, 0, 9, 0, 9, s, 0x808080, fast);
    EXPECT_EQ(Red(image, 0, 4), Red(image, 1, 4));  // computed once for two columns
    EXPECT_NE(Red(image, 8, 4), Red(image, 7, 4));  // the last column is its own

    const TShading gray = TShading::Gray(TShading());
    EXPECT_NEAR(CushionIntensity({}, 0, 0, false, gray), 10 / std::sqrt(102.0f), 0.003f);
    // A steep cushion in gray mode would go below zero: held at 0.
    TCushionSurface steep;
    for (int i = 0; i < 60; ++i)
        AddRidge(steep, true, 0, 2, 1.0f);
    EXPECT_GE(CushionIntensity(steep, 1.9f, 0, false, gray), 0.0f);
}

TEST(TreemapColours, PaletteListsAndCache) {
    TTreemapColours colours;
    EXPECT_EQ(colours.tm_pallete[12], 0x484848u);
    EXPECT_EQ(colours.tm_pallete[0], ScaleLuminance(0x1272DC, 0.7));
    EXPECT_EQ(ColorBlindPalette()[9], 0x202020u);

    // By size rank; fewer than twelve extensions leave "*" fillers.
    std::vector<std::u16string> top(12, u"*");
    top[0] = u".mkv";
    top[1] = u"";
    colours.SetTop12(top);
    EXPECT_EQ(colours.GetExtensionColor(u"film.MKV"), colours.tm_pallete[0]);
    EXPECT_EQ(colours.GetExtensionColor(u"README"), colours.tm_pallete[1]);
    EXPECT_EQ(colours.GetExtensionColor(u"*"), colours.tm_pallete[1]);  // a name without extension
    EXPECT_EQ(colours.GetExtensionColor(u"x.txt"), colours.tm_pallete[12]);

    // By extension: the first list naming an extension decides.
    colours.bColorBySize = false;
    colours.tm_fileextensions[2] = u"jpg, foo";
    colours.tm_fileextensions[5] = u"FOO,bar";
    colours.BuildFixedExtensionColors();
    EXPECT_EQ(colours.GetExtensionColor(u"a.foo"), colours.tm_pallete[2]);
    EXPECT_EQ(colours.GetExtensionColor(u"a.BAR"), colours.tm_pallete[5]);
    EXPECT_EQ(colours.GetExtensionColor(u"a.mp3"), colours.tm_pallete[0]);
    EXPECT_EQ(colours.GetExtensionColor(u"a.unknown"), colours.tm_pallete[12]);
    // Lists typed with dots and blanks name the same extensions.
    colours.tm_fileextensions[3] = u".xyz, OGX , ..qq,.";
    colours.BuildFixedExtensionColors();
    EXPECT_EQ(colours.GetExtensionColor(u"a.xyz"), colours.tm_pallete[3]);
    EXPECT_EQ(colours.GetExtensionColor(u"a.ogx"), colours.tm_pallete[3]);
    EXPECT_EQ(colours.GetExtensionColor(u"a.QQ"), colours.tm_pallete[3]);
}

}  // namespace
}  // namespace plenova
