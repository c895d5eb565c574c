// What lies under a point of a treemap, which node a zoom goes to and back
// out to, and finding a zoom node again in a rebuilt tree.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/name_sort.h"
#include "engine/store_builder.h"
#include "treemap/treemap_hit_test.h"
#include "treemap/treemap_navigation.h"
#include "treemap/treemap_zoom.h"
#include "views/node_lookup.h"

namespace plenova {
namespace {

using testing::StoreBuilder;

// /m: big.iso (8 KiB allocated), docs/ with four .txt files in a "Files in"
// node (16 KiB), empty/.
struct Tree {
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;

    Tree() {
        StoreBuilder b(u"/m");
        PMFT_RECORD root = b.Folder(nullptr, u"/m");
        b.File(root, u"big.iso", 6000, 8192);
        PMFT_RECORD docs = b.Folder(root, u"docs");
        for (const char16_t* n : {u"a.txt", u"b.txt", u"c.txt", u"d.txt"})
            b.File(docs, n, 1000, 4096);
        b.Folder(root, u"empty");
        stores.push_back(std::move(b.store));
        stores[0]->CalculateDirSizes(true, false, true, false, false);
        int32_t index = 1;
        SetNameSortIndex(stores[0]->MFTRoot, index);
        tree.LoadTree(stores, Lazy());
    }
    // As the window loads: the records keep their children for a rebuild.
    static TTreeLoadOptions Lazy() {
        TTreeLoadOptions options;
        options.Lazy = true;
        return options;
    }
    TNodeId Node(std::u16string_view path) { return FindNodeByPath(tree, path); }
    TNodeId Group() { return tree.Nodes().Node(Node(u"/m/docs/a.txt")).Parent; }
};

// Tiles for the nodes given, each tile's children in the tree's order,
// as a drawing lists them.
struct Drawing {
    TFolderTree& tree;
    TTreemapTiles tiles;
    std::vector<std::pair<TNodeId, TTileRect>> rects;

    TTileIndex AddTop(TNodeId node) {
        TTile tile;
        tile.Record = tree.ItemOf(node).Record;
        tile.Group = tree.ItemOf(node).Group;
        tile.Rect = RectOf(node);
        return tiles.AddTop(tile);
    }
    TTileRect RectOf(TNodeId node) const {
        for (const auto& [id, rect] : rects)
            if (id == node) return rect;
        return {};
    }
    bool Drawn(TNodeId node) const {
        return std::any_of(rects.begin(), rects.end(),
                           [&](const auto& r) { return r.first == node; });
    }
    // Below each drawn node, its drawn children in the tree's order.
    void AddBelow(TNodeId node, TTileIndex tile) {
        std::vector<TTile> block;
        std::vector<TNodeId> drawn;
        for (const TNodeId child : tree.Children(node)) {
            if (!Drawn(child)) continue;
            TTile t;
            t.Record = tree.ItemOf(child).Record;
            t.Group = tree.ItemOf(child).Group;
            t.Rect = RectOf(child);
            block.push_back(t);
            drawn.push_back(child);
        }
        if (block.empty()) return;
        const TTileIndex first = tiles.AddChildren(tile, block);
        for (size_t i = 0; i < drawn.size(); ++i)
            AddBelow(drawn[i], first + static_cast<TTileIndex>(i));
    }
    void Finish(TNodeId top) {
        AddBelow(top, AddTop(top));
        tiles.BuildIndex();
    }
    TNodeId NodeOf(const TTreemapHit& hit) {
        return hit.Tile == kNoTile ? kNoNode : FindNodeOfItem(tree, tiles[hit.Tile].Item());
    }
};

TEST(TreemapHitTest, DeepestTileHeaderStripsSharedEdgesAndFreeSpace) {
    Tree t;
    const TNodeId root = t.Node(u"/m"), big = t.Node(u"/m/big.iso"), docs = t.Node(u"/m/docs");
    const TNodeId group = t.Group(), a = t.Node(u"/m/docs/a.txt"), b = t.Node(u"/m/docs/b.txt");
    ASSERT_TRUE(t.tree.Nodes().Node(group).IsGroup());
    // Sorted by allocation, docs comes before big.iso: it owns the edge they share.
    ASSERT_EQ(t.tree.Children(root)[0], docs);
    Drawing d{t.tree, {}, {}};
    d.rects = {{root, {0, 0, 100, 100}},        {big, {2, 13, 48, 85}},  // x 2..50
               {docs, {50, 13, 48, 85}},                                 // x 50..98
               {group, {52.6f, 26.9f, 44, 70}}, {a, {52.6f, 26.9f, 44, 35}},
               {b, {52.6f, 61.9f, 44, 35}}};
    d.Finish(root);
    const TFreeSpaceRect free{101, 150, 0, 100};
    // Equal files are listed by name, reversed in the descending order.
    const auto files = t.tree.Children(group);
    const TNodeId firstOfAB =
        std::find(files.begin(), files.end(), a) < std::find(files.begin(), files.end(), b) ? a : b;

    const struct {
        int x, y;
        TNodeId node;
        int freeSpace;
    } cases[] = {
        {10, 5, root, -1},        // the root's header strip
        {20, 50, big, -1},        // a file
        {50, 50, docs, -1},       // the edge big.iso and docs share: docs is listed first
        {60, 40, a, -1},          // through docs and its "Files in" node to a file
        {52, 26, a, -1},          // edges truncated: 52.6 and 26.9 start at 52 and 26
        {60, 61, firstOfAB, -1},  // a and b share row 61: the one listed first
        {60, 20, docs, -1},       // docs's own header
        {100, 100, root, -1},     // the right and bottom edges are inside
        {101, 50, kNoNode, 0},    // free space beside the drive
        {151, 50, kNoNode, -1},   // beyond everything
    };
    for (const auto& c : cases) {
        const TTreemapHit hit = TreemapPointToTile(d.tiles, {&free, 1}, c.x, c.y);
        EXPECT_EQ(d.NodeOf(hit), c.node) << c.x << "," << c.y;
        EXPECT_EQ(hit.FreeSpace, c.freeSpace) << c.x << "," << c.y;
    }
    // A drawing zoomed to docs has it as its one top tile; free space is not
    // drawn then.
    Drawing zoomed{t.tree, {}, d.rects};
    zoomed.Finish(docs);
    EXPECT_EQ(zoomed.NodeOf(TreemapPointToTile(zoomed.tiles, {}, 60, 40)), a);
    EXPECT_TRUE(TreemapPointToTile(zoomed.tiles, {}, 20, 50).Empty());
    // A drawing that gave no tiles finds nothing.
    EXPECT_TRUE(TreemapPointToTile(TTreemapTiles{}, {}, 20, 50).Empty());
}

// A chain of 10,000 folders, each tile covering the whole drawing: the
// search reaches the deepest without recursion.
TEST(TreemapHitTest, TenThousandLevelsDeep) {
    StoreBuilder b(u"/deep");
    PMFT_RECORD folder = b.Folder(nullptr, u"/deep");
    for (int level = 0; level < 10000; ++level)
        folder = b.Folder(folder, u"d");
    const PMFT_RECORD bottom = b.File(folder, u"bottom.bin", 10, 4096);
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));
    stores[0]->CalculateDirSizes(true, false, true, false, false);
    TTreemapTiles tiles;
    TTile tile;
    tile.Rect = {0, 0, 10, 10};
    tile.Record = stores[0]->MFTRoot;
    TTileIndex at = tiles.AddTop(tile);
    while (!tiles[at].Record->Children().empty()) {
        tile.Record = tiles[at].Record->Children()[0];
        at = tiles.AddChildren(at, {&tile, 1});
    }
    EXPECT_EQ(TreemapPointToTile(tiles, {}, 5, 5).Tile, at);
    EXPECT_EQ(tiles[at].Record, bottom);
}

// The keys move among the tiles drawn: siblings in the tree's order, up to
// the parent, down into the first child; never above the top tile.
TEST(TreemapNavigation, SiblingsParentAndFirstChild) {
    Tree t;
    const TNodeId root = t.Node(u"/m"), big = t.Node(u"/m/big.iso"), docs = t.Node(u"/m/docs");
    const TNodeId group = t.Group(), a = t.Node(u"/m/docs/a.txt");
    Drawing d{t.tree, {}, {}};
    d.rects = {{root, {0, 0, 100, 100}},
               {big, {2, 13, 48, 85}},
               {docs, {50, 13, 48, 85}},
               {group, {52, 26, 44, 70}},
               {a, {52, 26, 44, 35}}};
    d.Finish(root);
    const TTileOrder order{t.tree.SortColumn(), t.tree.SortDescending()};
    const auto tileOf = [&](TNodeId node) { return d.tiles.Find(t.tree.ItemOf(node)); };
    const auto step = [&](TNodeId from, TTileStep how) {
        return d.NodeOf({StepTile(d.tiles, order, tileOf(from), how)});
    };
    EXPECT_EQ(d.NodeOf({FirstTile(d.tiles, order)}), root);
    EXPECT_EQ(d.NodeOf({StepTile(d.tiles, order, kNoTile, TTileStep::Next)}), root);
    EXPECT_EQ(step(root, TTileStep::Child), docs);  // the largest, first in the tree
    EXPECT_EQ(step(docs, TTileStep::Next), big);
    EXPECT_EQ(step(big, TTileStep::Next), big) << "the last sibling stays";
    EXPECT_EQ(step(big, TTileStep::Previous), docs);
    EXPECT_EQ(step(docs, TTileStep::Child), group);
    EXPECT_EQ(step(a, TTileStep::Parent), group);
    EXPECT_EQ(step(root, TTileStep::Parent), root) << "nothing above the top";
    EXPECT_EQ(step(root, TTileStep::Next), root);
}

TEST(TreemapZoom, TargetsOfTheSelectionAndOneLevelOut) {
    Tree t;
    const TNodeId root = t.Node(u"/m"), docs = t.Node(u"/m/docs"), group = t.Group();
    TNodeTree& nodes = t.tree.Nodes();
    EXPECT_EQ(ZoomTarget(t.tree), kNoNode);
    const struct {
        const char16_t* selected;
        TNodeId target;
    } cases[] = {
        {u"/m/docs", docs},         // a folder: itself
        {u"/m/docs/a.txt", group},  // a file: the node that holds it
        {u"/m/big.iso", root},      // a file beside folders: its folder
    };
    for (const auto& c : cases) {
        nodes.ClearSelection();
        nodes.SetSelected(t.Node(c.selected), true);
        EXPECT_EQ(ZoomTarget(t.tree), c.target);
    }
    nodes.ClearSelection();
    nodes.SetSelected(group, true);  // a "Files in" node: its folder
    EXPECT_EQ(ZoomTarget(t.tree), docs);
    // The first in tree order wins; what lies below it is passed over.
    nodes.SetSelected(root, true);
    EXPECT_EQ(ZoomTarget(t.tree), root);

    EXPECT_EQ(UnzoomTarget(t.tree, group), docs);
    EXPECT_EQ(UnzoomTarget(t.tree, t.Node(u"/m/docs/a.txt")), docs);  // past the group
    EXPECT_EQ(UnzoomTarget(t.tree, docs), root);
    EXPECT_EQ(UnzoomTarget(t.tree, root), kNoNode);  // out of the zoom
}

TEST(TreemapZoom, FoundAgainInARebuiltTreeByPath) {
    Tree t;
    const TNodeAddress docs = AddressOf(t.tree, t.Node(u"/m/docs"));
    const TNodeAddress group = AddressOf(t.tree, t.Group());
    EXPECT_EQ(docs.Path, u"/m/docs");
    EXPECT_TRUE(group.Group);
    TFolderTree rebuilt;
    rebuilt.LoadTree(t.stores, Tree::Lazy());
    EXPECT_EQ(FindAddress(rebuilt, docs), FindNodeByPath(rebuilt, u"/m/docs"));
    const TNodeId found = FindAddress(rebuilt, group);
    ASSERT_NE(found, kNoNode);
    EXPECT_TRUE(rebuilt.Nodes().Node(found).IsGroup());
    EXPECT_EQ(FindAddress(rebuilt, {u"/m/gone", false}), kNoNode);
    EXPECT_EQ(FindAddress(rebuilt, {}), kNoNode);
}

}  // namespace
}  // namespace plenova
