// What lies under a point of a treemap, which node a zoom goes to and back
// out to, and finding a zoom node again in a rebuilt tree.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/name_sort.h"
#include "engine/store_builder.h"
#include "treemap/treemap_hit_test.h"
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
    TNodeId Node(std::u16string_view path) const { return FindNodeByPath(tree, path); }
    TNodeId Group() const { return tree.Nodes().Node(Node(u"/m/docs/a.txt")).Parent; }
};

TEST(TreemapHitTest, DeepestTileHeaderStripsSharedEdgesAndFreeSpace) {
    Tree t;
    const TNodeId root = t.Node(u"/m"), big = t.Node(u"/m/big.iso"), docs = t.Node(u"/m/docs");
    const TNodeId group = t.Group(), a = t.Node(u"/m/docs/a.txt"), b = t.Node(u"/m/docs/b.txt");
    ASSERT_TRUE(t.tree.Nodes().Node(group).IsGroup());
    // Sorted by allocation, docs comes before big.iso: it owns the edge they share.
    ASSERT_EQ(t.tree.Children(root)[0], docs);
    TTreemapTiles tiles;
    tiles.Reset(t.tree.Nodes().Size());
    tiles.Set(root, {0, 0, 100, 100});
    tiles.Set(big, {2, 13, 48, 85});    // x 2..50
    tiles.Set(docs, {50, 13, 48, 85});  // x 50..98
    tiles.Set(group, {52.6f, 26.9f, 44, 70});
    tiles.Set(a, {52.6f, 26.9f, 44, 35});
    tiles.Set(b, {52.6f, 61.9f, 44, 35});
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
        const TTreemapHit hit = TreemapPointToNode(t.tree, tiles, {&free, 1}, kNoNode, c.x, c.y);
        EXPECT_EQ(hit.Node, c.node) << c.x << "," << c.y;
        EXPECT_EQ(hit.FreeSpace, c.freeSpace) << c.x << "," << c.y;
    }
    // Zoomed, the search starts at the zoom node; free space is not drawn then.
    EXPECT_EQ(TreemapPointToNode(t.tree, tiles, {}, docs, 60, 40).Node, a);
    EXPECT_TRUE(TreemapPointToNode(t.tree, tiles, {}, docs, 20, 50).Empty());
    // A drawing that gave no tiles (another tree, or none yet) finds nothing.
    EXPECT_TRUE(TreemapPointToNode(t.tree, TTreemapTiles{}, {}, kNoNode, 20, 50).Empty());
}

// A chain of 10,000 folders, each tile covering the whole drawing: the
// search reaches the deepest without recursion.
TEST(TreemapHitTest, TenThousandLevelsDeep) {
    StoreBuilder b(u"/deep");
    PMFT_RECORD folder = b.Folder(nullptr, u"/deep");
    for (int level = 0; level < 10000; ++level)
        folder = b.Folder(folder, u"d");
    b.File(folder, u"bottom.bin", 10, 4096);
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));
    stores[0]->CalculateDirSizes(true, false, true, false, false);
    TFolderTree tree;
    tree.LoadTree(stores);
    TTreemapTiles tiles;
    tiles.Reset(tree.Nodes().Size());
    TNodeId deepest = tree.TopLevelNodes()[0];
    for (;;) {
        tiles.Set(deepest, {0, 0, 10, 10});
        if (!tree.HasChildren(deepest)) break;
        deepest = tree.Children(deepest)[0];
    }
    EXPECT_EQ(TreemapPointToNode(tree, tiles, {}, kNoNode, 5, 5).Node, deepest);
    EXPECT_EQ(tree.Record(deepest).Name(), std::u16string_view(u"bottom.bin"));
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
