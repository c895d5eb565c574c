/*
 * Checks how selected nodes become a list of paths, how long Windows paths are prefixed, and how a
 * view's state is saved and restored. Scanned builds one small store and loads it into a folder
 * tree and a file list, and the tests select nodes in it by path. CollectSelection then turns the
 * selection into items, while SaveViewState and RestoreViewState carry expansion and selection
 * from one Scanned to another.
 */
#include "views/selection.h"

#include <gtest/gtest.h>

#include "views/folder_tree.h"
#include "views/node_lookup.h"
#include "views/view_fixture.h"
#include "views/view_state.h"

namespace plenova {
namespace {

using testing::FinishScan;
using testing::StoreBuilder;

// /p: g/ with four files (a group), h/ with one file, top.txt
struct Scanned {
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;
    TFileList files;
    PMFT_RECORD g1 = nullptr;
    Scanned() {
        StoreBuilder b(u"/p");
        PMFT_RECORD root = b.Folder(nullptr, u"/p");
        PMFT_RECORD g = b.Folder(root, u"g");
        // Kept so that a test can mark this record as deleted after the tree has been loaded.
        g1 = b.File(g, u"1", 1, 0);
        for (const char16_t* n : {u"2", u"3", u"4"})
            b.File(g, n, 1, 0);
        b.File(b.Folder(root, u"h"), u"only", 5, 0);
        b.File(root, u"top.txt", 9, 0);
        stores.push_back(std::move(b.store));
        // Totals and name order must be in place before the tree and the file list are loaded from
        // the stores.
        FinishScan(stores);
        tree.LoadTree(stores);
        // Gives the order g, h, top.txt that the expected lists rely on; by falling size (9, 5, 4)
        // it would be reversed.
        tree.SetSort(kTreeFolder, false);
        files.LoadFileList(stores, tree.Sources(), {.Limit = 0});
    }
    TNodeId Node(std::u16string_view path) { return FindNodeByPath(tree, path); }
    // Gives the first group node directly below the folder, or kNoNode if its files are not
    // grouped.
    TNodeId Group(std::u16string_view folder) {
        for (TNodeId c : tree.Nodes().Children(Node(folder)))
            if (tree.Nodes().Node(c).IsGroup()) return c;
        return kNoNode;
    }
    // Replaces the selection instead of adding to it.
    void Select(std::initializer_list<TNodeId> ids) {
        tree.Nodes().ClearSelection();
        for (TNodeId id : ids)
            tree.Nodes().SetSelected(id, true);
    }
    std::vector<std::u16string> Paths(const TSelectionOptions& options) const {
        std::vector<std::u16string> paths;
        for (const auto& item : CollectSelection(tree.Nodes(), tree.Sources(), options))
            paths.push_back(item.Path);
        return paths;
    }
};

using Paths = std::vector<std::u16string>;

TEST(Selection, CollectSelectionChoices) {
    Scanned s;
    // File 1 is selected itself and also belongs to the selected group, so it is reached twice.
    // Plain collection gives 4 + 1 + 2 = 7 paths and SkipNested drops the second /p/g/1. With
    // KeepGroupNodes the group is one item with its folder's path, and with FolderOfFiles each
    // folder appears once.
    s.Select({s.Group(u"/p/g"), s.Node(u"/p/g/1"), s.Node(u"/p/h/only"), s.Node(u"/p/top.txt")});
    struct Case {
        TSelectionOptions options;
        Paths expected;
    };
    const Case cases[] = {
        {{}, {u"/p/g/1", u"/p/g/2", u"/p/g/3", u"/p/g/4", u"/p/g/1", u"/p/h/only", u"/p/top.txt"}},
        {{.SkipNested = true},
         {u"/p/g/1", u"/p/g/2", u"/p/g/3", u"/p/g/4", u"/p/h/only", u"/p/top.txt"}},
        {{.SkipNested = true, .KeepGroupNodes = true}, {u"/p/g", u"/p/h/only", u"/p/top.txt"}},
        {{.FolderOfFiles = true}, {u"/p/g", u"/p/h", u"/p"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.Paths(c.options), c.expected);

    // The folder of a file points at the folder's node.
    const auto items = CollectSelection(s.tree.Nodes(), s.tree.Sources(), {.FolderOfFiles = true});
    EXPECT_EQ(items[1].Node, s.Node(u"/p/h"));
    // Deleted records are left out.
    s.g1->Deleted = true;
    // The group still stands for its other files, so three items remain. Without the options the
    // deleted file goes from both of its places, 7 - 2 = 5.
    EXPECT_EQ(s.Paths({.SkipNested = true, .KeepGroupNodes = true}).size(), 3u);
    EXPECT_EQ(s.Paths({}).size(), 5u);
}

TEST(Selection, LongPathFormOnlyForWindowsPaths) {
    // Long enough to pass the classic Windows limit of 260 characters.
    const std::u16string longTail(300, u'x');
    EXPECT_EQ(LongPathForm(u"C:\\" + longTail), u"\\\\?\\C:\\" + longTail);
    EXPECT_EQ(LongPathForm(u"\\\\srv\\share\\" + longTail), u"\\\\?\\UNC\\srv\\share\\" + longTail);
    EXPECT_EQ(LongPathForm(u"C:\\short"), u"C:\\short");
    EXPECT_EQ(LongPathForm(u"/home/" + longTail), u"/home/" + longTail);
}

TEST(ViewState, RestoredByPathIncludingGroupNodes) {
    Scanned before;
    before.tree.Nodes().SetExpanded(before.Node(u"/p/g"), true);
    before.Select({before.Group(u"/p/g"), before.Node(u"/p/h")});
    before.files.Nodes().SetSelected(before.files.Nodes().ChildAt(kRootNode, 0), true);
    const TViewState state = SaveViewState(before.tree, before.files);
    ASSERT_FALSE(state.Empty());
    EXPECT_EQ(state.NameOf(state.Nodes.front()), u"/p");

    // Has records and nodes of its own, so the saved state can match them by path but not by
    // pointer.
    Scanned after;  // the same target scanned again
    ASSERT_TRUE(RestoreViewState(after.tree, after.files, state));
    const TNodeTree& nodes = after.tree.Nodes();
    EXPECT_TRUE(nodes.IsVisible(after.Group(u"/p/g")));
    EXPECT_TRUE(nodes.Node(after.Node(u"/p/g")).IsExpanded());
    EXPECT_EQ(nodes.SelectedNodes(),
              (std::vector<TNodeId>{after.Group(u"/p/g"), after.Node(u"/p/h")}));
    EXPECT_EQ(after.files.Nodes().SelectedCount(), 1u);
    EXPECT_EQ(after.files.FullPath(after.files.Nodes().SelectedNodes()[0]),
              state.FileListSelected[0]);

    // Another target: nothing is restored.
    TViewState other = state;
    // Both paths are two characters long, so whatever follows in Names keeps its position.
    other.Names.replace(0, 2, u"/q");  // the first name is the source root's path
    Scanned third;
    EXPECT_FALSE(RestoreViewState(third.tree, third.files, other));
    EXPECT_EQ(third.tree.Nodes().SelectedCount(), 0u);
}

}  // namespace
}  // namespace plenova
