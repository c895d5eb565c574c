/*
 * Tests the folder tree view against stores built in memory: how files are gathered into groups,
 * sorting, percentages, selection totals, path lookup and building on demand. A typical test fills
 * a store, finishes the scan, loads a TFolderTree, and then checks nodes, records and cell texts.
 * Node ids lead to records that stay in the store, so the stores have to outlive the tree, and a
 * flag set on a record shows in the next query. The lazy tests compare a tree that builds nodes
 * when asked with one built in full.
 */
#include "views/folder_tree.h"

#include <gtest/gtest.h>

#include "fixtures/synthetic_store.h"
#include "views/extension_summary.h"
#include "views/node_lookup.h"
#include "views/view_fixture.h"
#include "views/view_state.h"

namespace plenova {
namespace {

using testing::Q;

using testing::FinishScan;
using testing::StoreBuilder;

// /data
//   sub/    deep/big.iso (1000 B) and four files of 30 B: a group
//   few/    three files: listed directly
//   top.bin
struct Tree {
    // Declared before the tree, and so destroyed after it, because the nodes refer to records
    // these stores own. The record pointers below stay usable after the builder's store has been
    // moved in.
    TNTFS_FILES_ARRAY stores;
    PMFT_RECORD root, sub, deep, few, a, top;
    TFolderTree tree;
    TSizeFormat format;

    explicit Tree(int32_t minGroup = kDefaultFileNodeMinGroupSize, bool foldersOnly = false,
                  bool lazy = false) {
        StoreBuilder b(u"/data");
        root = b.Folder(nullptr, u"/data");
        sub = b.Folder(root, u"sub");
        deep = b.Folder(sub, u"deep");
        b.File(deep, u"big.iso", 1000, 4096);
        a = b.File(sub, u"a.txt", 30, 4096);
        a->ModifiedDate = 45000.5;
        b.File(sub, u"b.txt", 30, 4096)->ModifiedDate = 45100.25;
        b.File(sub, u"c.txt", 30, 4096);
        b.File(sub, u"d.dat", 30, 4096);
        few = b.Folder(root, u"few");
        for (const char16_t* n : {u"x1", u"x2", u"x3"})
            b.File(few, n, 5, 4096);
        top = b.File(root, u"top.bin", 7, 4096);
        stores.push_back(std::move(b.store));
        // The scan is finished before the tree is loaded. The nine files of 4096 bytes give /data
        // 36864 allocated, the figure a percentage test divides by.
        FinishScan(stores);
        format.locale = QLocale::c();
        TTreeLoadOptions load{minGroup, foldersOnly};
        load.Lazy = lazy;
        EXPECT_EQ(tree.LoadTree(stores, load), u"");
    }
    TNodeId Find(std::u16string_view path) { return FindNodeByPath(tree, path); }
    // Goes through the tree's own Children, which builds a folder's nodes first if the tree is
    // lazy; Nodes().Children would show only what exists already.
    TNodeId GroupOf(TNodeId folder) {
        for (TNodeId c : tree.Children(folder))
            if (tree.Nodes().Node(c).IsGroup()) return c;
        return kNoNode;
    }
};

TEST(FolderTree, GroupsFourFilesAfterTheSubfolders) {
    Tree t;
    const TNodeTree& nodes = t.tree.Nodes();
    ASSERT_EQ(t.tree.TopLevelNodes().size(), 1u);
    const TNodeId top = t.tree.TopLevelNodes()[0];
    EXPECT_TRUE(nodes.Node(top).IsExpanded());  // the only source opens
    EXPECT_EQ(nodes.Node(top).Depth, 1);

    const TNodeId sub = t.Find(u"/data/sub");
    ASSERT_NE(sub, kNoNode);
    t.tree.SetSort(kTreeFolder, false);
    const auto children = nodes.Children(sub);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(nodes.Node(children[0]).Record, t.deep);
    const TNodeId group = children[1];
    ASSERT_TRUE(nodes.Node(group).IsGroup());
    // A group keeps its folder's depth, 2 here, while its files sit two levels further down at 4,
    // one deeper than a file listed directly.
    EXPECT_EQ(nodes.Node(group).Depth, nodes.Node(sub).Depth);
    EXPECT_EQ(nodes.ParentRecordOf(group), t.sub);
    EXPECT_EQ(nodes.Children(group).size(), 4u);
    EXPECT_EQ(nodes.Node(nodes.Children(group)[0]).Depth, nodes.Node(sub).Depth + 2);
    EXPECT_EQ(t.tree.CellText(group, kTreeFolder, t.format), Q(u"[4 Files in /data/sub]"));
    EXPECT_EQ(t.tree.FileNodes().size(), 1u);

    // The group record counts the folder's own files.
    const TMFT_RECORD& g = t.tree.Record(group);
    EXPECT_FALSE(g.IsFolder());
    // Four files of 30 bytes make 120; big.iso with its 1000 bytes belongs to deep and stays out.
    EXPECT_EQ(g.SubFoldersTotSize, 120u);
    EXPECT_EQ(g.SubFoldersNumFiles(), 4);
    // Its counts stay empty; its date is its newest file's.
    for (TTreeColumn c : {kTreeFiles, kTreeFolders, kTreeItems, kTreeAttributes})
        EXPECT_EQ(t.tree.CellText(group, c, t.format), QString()) << c;
    EXPECT_EQ(nodes.Node(group).Date, 45100.25);

    // Three files are listed directly.
    const TNodeId few = t.Find(u"/data/few");
    EXPECT_EQ(nodes.Children(few).size(), 3u);
    for (TNodeId c : nodes.Children(few))
        EXPECT_FALSE(nodes.Node(c).IsGroup());
    // The records keep their child lists: the treemap draws from them.
    EXPECT_EQ(t.sub->Children().size(), 5u);
    EXPECT_FALSE(t.root->Children().empty());
}

TEST(FolderTree, GroupsCanBeDisabled) {
    // A minimum of 0 turns grouping off, and so does foldersOnly even with a minimum of 4. Either
    // way sub lists deep and its four files as 5 direct children.
    for (const auto& [minGroup, foldersOnly] : {std::pair{0, false}, std::pair{4, true}}) {
        Tree t(minGroup, foldersOnly);
        EXPECT_TRUE(t.tree.FileNodes().empty());
        EXPECT_EQ(t.tree.Nodes().Children(t.Find(u"/data/sub")).size(), 5u);
    }
}

TEST(FolderTree, PercentOfParentMeasuresGroupedFilesAgainstTheFolderFiles) {
    Tree t;
    // The sort column chooses the measure: by size here, by allocation further down. Sorting
    // leaves node ids valid, so a is used again after the second SetSort.
    t.tree.SetSort(kTreeSize, true);
    const TNodeId a = t.Find(u"/data/sub/a.txt");
    ASSERT_NE(a, kNoNode);
    // A grouped file is measured against the group: 30 of 120 bytes. Against all of sub it would
    // be 30 of 1120, under 3 %.
    EXPECT_DOUBLE_EQ(t.tree.PercentOfParent(a), 25.0);
    EXPECT_EQ(t.tree.CellText(a, kTreePercent, t.format), Q(u"25.0 %"));
    const TNodeId group = t.GroupOf(t.Find(u"/data/sub"));
    EXPECT_DOUBLE_EQ(t.tree.PercentOfParent(group), 120.0 / 1120.0 * 100.0);
    EXPECT_DOUBLE_EQ(t.tree.PercentOfParent(t.tree.TopLevelNodes()[0]), 100.0);
    // By allocation otherwise.
    t.tree.SetSort(kTreeAllocated, true);
    EXPECT_DOUBLE_EQ(t.tree.PercentOfParent(a), 25.0);
    EXPECT_DOUBLE_EQ(t.tree.PercentOfParent(t.Find(u"/data/top.bin")), 4096.0 / (9 * 4096) * 100);
    t.a->Deleted = true;
    EXPECT_EQ(t.tree.PercentOfParent(a), 0.0);

    // The bar: indent by depth, width by share of the rest, palette colour.
    const TPercentBar bar = t.tree.PercentBar(t.Find(u"/data/sub/deep"), 120, 20, false);
    // Depth 3 indents by 30 and leaves 90 of the 120 for the share. The height is one less than
    // the 20 passed in, and the colour loses 0x30 in each of its two low bytes, giving 0xFF8467.
    EXPECT_EQ(bar.Indent, 10 * 3);
    EXPECT_EQ(bar.Width,
              static_cast<int>(t.tree.PercentOfParent(t.Find(u"/data/sub/deep")) / 100 * 90));
    EXPECT_EQ(bar.Height, 19);
    EXPECT_EQ(bar.Colour, 0xFFB497u - 0x3030u);
    EXPECT_EQ(bar.FrameColour, 0xE0E0E0u);
    EXPECT_EQ(t.tree.PercentBar(group, 120, 20, false).Indent, 10 * 3);  // depth 2 + group
}

TEST(FolderTree, NotCountedRecordShowsItsOwnAmounts) {
    Tree t;
    // Flagged after loading, the file keeps its plain size text, while its allocation goes into
    // parentheses and is reported as dimmed.
    t.a->DoNotCountFlag = true;
    const TNodeId a = t.Find(u"/data/sub/a.txt");
    EXPECT_EQ(t.tree.CellText(a, kTreeSize, t.format), Q(u"30 Bytes"));
    EXPECT_EQ(t.tree.CellText(a, kTreeAllocated, t.format), Q(u"(4.0 KB)"));
    EXPECT_TRUE(t.tree.IsAllocatedDimmed(a));
}

TEST(FolderTree, SortOrdersAndHeaderClicks) {
    StoreBuilder b(u"/s");
    PMFT_RECORD root = b.Folder(nullptr, u"/s");
    // a and b tie in size and allocation, so their order comes from the name. C is larger, alone
    // gets an attribute, and in upper case would sort before both if names were compared by code
    // unit.
    b.File(root, u"b", 10, 4096);
    b.File(root, u"a", 10, 4096);
    b.File(root, u"C", 20, 8192)->DOSAttrib = 0x20;
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));
    FinishScan(stores);
    TFolderTree tree;
    tree.LoadTree(stores, {0});
    const TNodeId top = tree.TopLevelNodes()[0];
    auto names = [&] {
        std::u16string out;
        for (TNodeId c : tree.Nodes().Children(top))
            out += tree.Record(c).Name();
        return out;
    };
    EXPECT_EQ(tree.SortColumn(), kTreeAllocated);
    EXPECT_EQ(names(), u"Cba");  // descending, the tie by name descending too
    // Clicking the column already in use reverses it; a new column starts in its own direction,
    // ascending for names and attributes, descending for sizes.
    EXPECT_TRUE(tree.HeaderClick(kTreeAllocated));
    EXPECT_EQ(names(), u"abC");
    EXPECT_TRUE(tree.HeaderClick(kTreeFolder));  // first click: ascending
    EXPECT_FALSE(tree.SortDescending());
    EXPECT_EQ(names(), u"abC");
    EXPECT_TRUE(tree.HeaderClick(kTreeAttributes));
    EXPECT_FALSE(tree.SortDescending());
    EXPECT_EQ(names(), u"abC");
    EXPECT_TRUE(tree.HeaderClick(kTreeSize));
    EXPECT_TRUE(tree.SortDescending());
    EXPECT_EQ(names(), u"Cba");
    EXPECT_FALSE(tree.HeaderClick(kTreeColumnCount));
    EXPECT_FALSE(tree.HeaderClick(-1));
    EXPECT_EQ(tree.SortColumn(), kTreeSize);
    // Row has to follow each sort, since it stores the node's position under its parent.
    for (uint32_t row = 0; row < 3; ++row)
        EXPECT_EQ(tree.Nodes().Node(tree.Nodes().ChildAt(top, row)).Row, row);
}

TEST(FolderTree, SelectParentAndReselectChild) {
    Tree t;
    TNodeTree& nodes = t.tree.Nodes();
    const TNodeId a = t.Find(u"/data/sub/a.txt");
    nodes.SetSelected(a, true);
    nodes.SetFocused(a);
    EXPECT_FALSE(t.tree.CanReselectChild());
    // Moving up remembers a.txt, which makes CanReselectChild true. Going back uses the memory up,
    // so it is false again afterwards.
    ASSERT_TRUE(t.tree.SelectParent());
    const TNodeId sub = t.Find(u"/data/sub");
    EXPECT_EQ(nodes.SelectedNodes(), std::vector<TNodeId>{sub});  // the folder, not the group
    EXPECT_TRUE(t.tree.CanReselectChild());
    t.tree.SelectionChangedBy(a);  // concerns the remembered child: kept
    ASSERT_TRUE(t.tree.ReselectChild());
    EXPECT_EQ(nodes.SelectedNodes(), std::vector<TNodeId>{a});
    EXPECT_FALSE(t.tree.CanReselectChild());

    t.tree.SelectParent();
    t.tree.SelectionChangedBy(t.Find(u"/data/few"));  // any other change forgets it
    EXPECT_FALSE(t.tree.ReselectChild());

    const TNodeId top = t.tree.TopLevelNodes()[0];
    nodes.ClearSelection();
    nodes.SetSelected(top, true);
    nodes.SetFocused(top);
    EXPECT_FALSE(t.tree.SelectParent());
    EXPECT_EQ(nodes.SelectedNodes(), std::vector<TNodeId>{top});
}

TEST(FolderTree, SelectionTotals) {
    Tree t;
    TNodeTree& nodes = t.tree.Nodes();
    EXPECT_EQ(TFolderTree::SelectionTotalsText(t.tree.UpdateTreeSelectionTotals(), t.format),
              QString());
    // The group stands for its files; a file of a selected folder is not
    // counted twice; the focused node joins the selection.
    nodes.SetSelected(t.GroupOf(t.Find(u"/data/sub")), true);
    nodes.SetSelected(t.Find(u"/data/few"), true);
    nodes.SetSelected(t.Find(u"/data/few/x1"), true);
    nodes.SetFocused(t.Find(u"/data/top.bin"));
    // The group brings 4 files and 120 bytes, few brings 3 and 15, and top.bin, focused though not
    // selected, 1 and 7. Eight allocations of 4096 bytes are 32 KB.
    const TSelectionTotals totals = t.tree.UpdateTreeSelectionTotals();
    EXPECT_EQ(totals.Files, 4 + 3 + 1);
    EXPECT_EQ(totals.Size, 120u + 15u + 7u);
    EXPECT_EQ(TFolderTree::SelectionTotalsText(totals, t.format),
              Q(u"Selected Files: 8  Total Size: 142 Bytes  Allocated: 32.0 KB"));
    t.a->Deleted = true;
    EXPECT_EQ(t.tree.UpdateTreeSelectionTotals().Files, 7);
}

TEST(FolderTree, ExpansionAndExtensionSelection) {
    Tree t;
    TNodeTree& nodes = t.tree.Nodes();
    t.tree.ExpandAll();
    const TNodeId a = t.Find(u"/data/sub/a.txt");
    EXPECT_TRUE(nodes.IsVisible(a));
    t.tree.ResetExpansion();
    EXPECT_FALSE(nodes.IsVisible(a));
    EXPECT_TRUE(nodes.IsVisible(t.Find(u"/data/sub")));  // the single source stays open

    // Upper case in the request still matches a.txt, b.txt and c.txt, which are found inside their
    // group.
    t.tree.SelectFilesOfExtensions({u".TXT"});
    EXPECT_EQ(nodes.SelectedCount(), 3u);
    for (TNodeId id : nodes.SelectedNodes())
        EXPECT_EQ(ExtensionKey(t.tree.Record(id).Name()), u".txt");
    // A category's row selects the files of all its extensions.
    t.tree.SelectFilesOfExtensions({u".txt", u".iso", u""});
    EXPECT_EQ(nodes.SelectedCount(), 4u);
    t.tree.SelectFilesOfExtensions({u""});
    EXPECT_EQ(nodes.SelectedCount(), 0u);
}

TEST(FolderTree, StoreWithoutRootStopsLoading) {
    StoreBuilder good(u"/good");
    good.File(good.Folder(nullptr, u"/good"), u"f", 1, 0);
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(good.store));
    stores.push_back(std::make_unique<TNTFS_FILES>(TSourceKind::Slow, u"/empty"));
    stores[0]->CalculateDirSizes(true, false, true, false, false);
    TFolderTree tree;
    // The second store has no root, which ends loading with this message; the source loaded before
    // it stays in the tree.
    EXPECT_EQ(tree.LoadTree(stores), u"No MFT root found!");
    ASSERT_EQ(tree.TopLevelNodes().size(), 1u);
    EXPECT_EQ(tree.FullPath(tree.TopLevelNodes()[0]), u"/good");
}

TEST(FolderTree, FindNodeByPath) {
    Tree t;
    EXPECT_EQ(t.Find(u"/data"), t.tree.TopLevelNodes()[0]);
    EXPECT_EQ(t.tree.Nodes().Node(t.Find(u"/data/sub/deep/big.iso")).Depth, 4);
    EXPECT_EQ(t.Find(u"/data/SUB"), t.Find(u"/data/sub"));  // case folded when no exact name
    EXPECT_EQ(t.Find(u"/data/missing"), kNoNode);
    // The first part of a path must be a source's own path, and a trailing separator matches
    // nothing.
    EXPECT_EQ(t.Find(u"/other/sub"), kNoNode);
    EXPECT_EQ(t.Find(u"/data/"), kNoNode);

    // An exact name wins over one that differs in case only.
    StoreBuilder b(u"/c");
    PMFT_RECORD root = b.Folder(nullptr, u"/c");
    b.File(root, u"A", 1, 0);
    // Added after A, so a search that took the first match regardless of case would return the
    // wrong record.
    PMFT_RECORD lower = b.File(root, u"a", 2, 0);
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));
    FinishScan(stores);
    EXPECT_EQ(FindRecordByPath(root, u"a", u'/'), lower);
    TFolderTree tree;
    tree.LoadTree(stores, {0});
    EXPECT_EQ(&tree.Record(FindNodeByPath(tree, u"/c/a")), lower);
}

// Depth, group mark and path of every node in displayed order, with a check
// that each node's row is its position.
std::vector<std::u16string> Outline(TFolderTree& tree) {
    std::vector<std::u16string> lines;
    // Walking through the tree, not Nodes(), builds lazy folders on the way, so the outline of a
    // lazy tree is complete and leaves it fully built.
    tree.Walk(kRootNode, [&](TNodeId id) {
        if (id == kRootNode) return true;
        const TViewNode& n = tree.Nodes().Node(id);
        // Asks for the node's row and then for the node at that row; a stale row after a sort
        // would lead to another node and mark the line.
        const TNodeId shownAt = tree.ChildAt(n.Parent, tree.RowOf(id));
        lines.push_back(std::u16string(size_t(n.Depth), u' ') + (n.IsGroup() ? u"G " : u"") +
                        tree.FullPath(id) + (shownAt == id ? u"" : u" (row mismatch)"));
        return true;
    });
    return lines;
}

TEST(FolderTree, LazyLoadShowsWhatTheFullLoadShowsInEveryOrder) {
    const fixtures::SyntheticTreeShape shape{.records = 4000, .maxDepth = 5, .minDepth = 2};
    TNTFS_FILES_ARRAY eagerStores = fixtures::MakeScannedSyntheticStores(shape);
    TNTFS_FILES_ARRAY lazyStores = fixtures::MakeScannedSyntheticStores(shape);
    TFolderTree eager;
    eager.LoadTree(eagerStores);
    const TTreeLoadOptions lazyLoad{.Lazy = true};
    for (int column = 0; column < kTreeColumnCount; ++column)
        for (const bool descending : {false, true}) {
            const auto c = static_cast<TTreeColumn>(column);
            eager.SetSort(c, descending);
            // A lazy load leaves the records' child lists, so it can repeat.
            TFolderTree lazy;
            lazy.LoadTree(lazyStores, lazyLoad);
            // Without this check the comparison could pass on a tree that had been built in full
            // from the start.
            ASSERT_FALSE(lazy.FullyBuilt());
            EXPECT_EQ(lazy.Nodes().Size(), 2u) << "only the source root is built";
            // Open one folder in the start order, then change the order: the
            // folders already built are sorted again when next asked for.
            lazy.ChildCount(lazy.TopLevelNodes()[0]);
            lazy.SetSort(c, descending);
            EXPECT_EQ(Outline(lazy), Outline(eager)) << column << descending;
            EXPECT_TRUE(lazy.FullyBuilt());
            EXPECT_EQ(lazy.Nodes().Size(), eager.Nodes().Size());
        }
}

TEST(FolderTree, LazyTreeBuildsOnlyWhatIsAskedFor) {
    Tree t(kDefaultFileNodeMinGroupSize, false, /*lazy=*/true);
    const TNodeId top = t.tree.TopLevelNodes()[0];
    // HasChildren can answer without creating nodes, while ChildCount builds the folder's children
    // to count them.
    EXPECT_TRUE(t.tree.HasChildren(top));
    EXPECT_EQ(t.tree.Nodes().Size(), 2u);   // asking whether it has children built nothing
    EXPECT_EQ(t.tree.ChildCount(top), 3u);  // sub, few, top.bin
    EXPECT_FALSE(t.root->Children().empty()) << "a lazy tree keeps the records' lists";

    // A group selected before it was ever opened counts its files.
    const TNodeId sub = t.Find(u"/data/sub");
    const TNodeId group = t.GroupOf(sub);
    ASSERT_NE(group, kNoNode);
    EXPECT_TRUE(t.tree.HasChildren(group));
    // The group is known to have children, but none of their nodes exist yet, so the total of 4
    // cannot come from nodes built earlier.
    EXPECT_EQ(t.tree.Nodes().Node(group).ChildCount, 0u);
    t.tree.Nodes().SetSelected(group, true);
    EXPECT_EQ(t.tree.UpdateTreeSelectionTotals().Files, 4);

    // The view state finds and builds remembered nodes deep down.
    t.tree.Nodes().ClearSelection();
    t.tree.Nodes().SetSelected(group, true);
    t.tree.Nodes().MakeVisible(FindNodeByPath(t.tree, u"/data/sub/deep/big.iso"));
    const TViewState state = SaveViewState(t.tree, TFileList());
    TFolderTree fresh;
    fresh.LoadTree(t.stores, {.Lazy = true});
    TFileList noFiles;
    // fresh has built nothing below the source, so restoring has to build sub and deep to reach
    // the remembered group and file.
    ASSERT_TRUE(RestoreViewState(fresh, noFiles, state));
    const TNodeId big = FindNodeByPath(fresh, u"/data/sub/deep/big.iso");
    ASSERT_NE(big, kNoNode);
    EXPECT_TRUE(fresh.Nodes().IsVisible(big));
    ASSERT_EQ(fresh.Nodes().SelectedCount(), 1u);
    EXPECT_TRUE(fresh.Nodes().Node(fresh.Nodes().SelectedNodes()[0]).IsGroup());
    EXPECT_FALSE(fresh.FullyBuilt()) << "few/ was never asked for";

    // What is expanded is built for walks over Nodes(); what is closed not.
    TFolderTree closed;
    closed.LoadTree(t.stores, {.Lazy = true});
    const TNodeId root = closed.TopLevelNodes()[0];
    // Setting the flag alone builds nothing; BuildExpanded then creates the children of open
    // nodes. few is closed and keeps a count of 0 although it holds three files.
    closed.Nodes().SetExpanded(root, true);
    EXPECT_TRUE(closed.Nodes().Children(root).empty());
    closed.BuildExpanded();
    EXPECT_EQ(closed.Nodes().Children(root).size(), 3u);
    const TNodeId few = FindNodeByPath(closed, u"/data/few");
    EXPECT_EQ(closed.Nodes().Node(few).ChildCount, 0u);
}

TEST(FolderTree, RootDisplayName) {
    // The label's bracketed part is matched as a whole: the drive root finds [C:] despite its
    // trailing backslash, but /mnt does not match [/mnt/usb]. A root with no label is shown as its
    // own path.
    const QStringList drives = {Q(u"[C:] System"), Q(u"[/mnt/usb] STICK")};
    EXPECT_EQ(RootDisplayName(Q(u"C:\\"), drives), Q(u"[C:] System"));
    EXPECT_EQ(RootDisplayName(Q(u"/mnt/usb"), drives), Q(u"[/mnt/usb] STICK"));
    EXPECT_EQ(RootDisplayName(Q(u"D:\\"), drives), Q(u"D:\\"));
    EXPECT_EQ(RootDisplayName(Q(u"/mnt"), drives), Q(u"/mnt"));
}

}  // namespace
}  // namespace plenova
