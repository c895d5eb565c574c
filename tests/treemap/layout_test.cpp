#include "treemap/treemap_layout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace plenova {
namespace {

// n children, whose rectangles the layout fills.
struct Children {
    std::vector<TTileRect> tiles;
    explicit Children(size_t n) : tiles(n) {}
    const TTileRect& Tile(size_t i) const { return tiles[i]; }
};

void ExpectTile(const TTileRect& t, float x, float y, float w, float h) {
    EXPECT_NEAR(t.x, x, 1e-4);
    EXPECT_NEAR(t.y, y, 1e-4);
    EXPECT_NEAR(t.width, w, 1e-4);
    EXPECT_NEAR(t.height, h, 1e-4);
}

TEST(TreemapLayout, SquarifiedStrips) {
    const std::vector<uint64_t> amounts = {6, 6, 4, 3, 2, 2, 1};
    Children c(amounts.size());
    LayoutChildren(c.tiles, amounts, {0, 0, 6, 4});
    // A column of 6 and 6 (adding 4 would make the worst ratio 4, not 1.5),
    ExpectTile(c.Tile(0), 0, 0, 3, 2);
    ExpectTile(c.Tile(1), 0, 2, 3, 2);
    // then a row of 4 and 3 at the top of the 3 × 4 that is left.
    ExpectTile(c.Tile(2), 3, 0, 12.0f / 7, 7.0f / 3);
    ExpectTile(c.Tile(3), 3 + 12.0f / 7, 0, 9.0f / 7, 7.0f / 3);
    for (size_t i = 0; i < amounts.size(); ++i) {
        const TTileRect& t = c.Tile(i);
        EXPECT_NEAR(t.width * t.height, float(amounts[i]), 1e-3) << i;
        EXPECT_GE(t.x, -1e-4);
        EXPECT_GE(t.y, -1e-4);
        EXPECT_LE(t.x + t.width, 6 + 1e-4);
        EXPECT_LE(t.y + t.height, 4 + 1e-4);
    }
}

TEST(TreemapLayout, OneChildTakesTheWholeArea) {
    Children c(1);
    const std::vector<uint64_t> amounts = {42};
    LayoutChildren(c.tiles, amounts, {10, 20, 30, 40});
    ExpectTile(c.Tile(0), 10, 20, 30, 40);
}

TEST(TreemapLayout, StripAndStartLimitsGiveEmptyTiles) {
    auto isEmpty = [](const TTileRect& t) {
        return t.x == 0 && t.y == 0 && t.width == 0 && t.height == 0;
    };
    {
        // Unit squares in a 3000 × 1 strip: one child per strip, 999 strips.
        Children c(3000);
        const std::vector<uint64_t> amounts(3000, 1);
        LayoutChildren(c.tiles, amounts, {0, 0, 3000, 1});
        ExpectTile(c.Tile(998), 998, 0, 1, 1);
        EXPECT_TRUE(isEmpty(c.Tile(999)));
        EXPECT_TRUE(isEmpty(c.Tile(2999)));
    }
    {
        // Unit squares in 600 × 100: columns of 100; no strip starts after
        // child 49,999.
        Children c(60000);
        const std::vector<uint64_t> amounts(60000, 1);
        LayoutChildren(c.tiles, amounts, {0, 0, 600, 100});
        ExpectTile(c.Tile(49999), 499, 99, 1, 1);
        EXPECT_TRUE(isEmpty(c.Tile(50000)));
        EXPECT_TRUE(isEmpty(c.Tile(59999)));
    }
    {
        // A remainder no wider than 0.25 goes whole to every child left.
        Children c(3);
        const std::vector<uint64_t> amounts = {1000000, 1, 1};
        LayoutChildren(c.tiles, amounts, {0, 0, 100, 100});
        EXPECT_EQ(c.Tile(1).x, c.Tile(2).x);
        EXPECT_EQ(c.Tile(1).width, c.Tile(2).width);
        EXPECT_LE(c.Tile(1).width, 0.25f);
        EXPECT_LE(c.Tile(1).x + c.Tile(1).width, 100.0001f);
    }
}

TEST(TreemapLayout, UnsortedAmountsStillCoverTheArea) {
    const std::vector<uint64_t> amounts = {1, 9, 3, 7, 5};
    Children c(amounts.size());
    LayoutChildren(c.tiles, amounts, {0, 0, 5, 5});
    double area = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        area += double(c.Tile(i).width) * c.Tile(i).height;
        EXPECT_NEAR(c.Tile(i).width * c.Tile(i).height, amounts[i], 1e-3);
    }
    EXPECT_NEAR(area, 25, 1e-3);
}

}  // namespace
}  // namespace plenova
