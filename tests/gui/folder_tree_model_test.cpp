/*
 * Checks the Qt item model that shows a scanned folder tree: its rows, cells, sorting and drag
 * data. Each test builds its own Fixture, which records a small made-up scan, finishes it, loads a
 * tree from it and hands that tree to the model, in that order, since each step takes the result
 * of the one before. The tests then reach rows by path or by position and compare cells as text.
 * Nothing here creates the paths under /data on the disk.
 */
#include "gui/folder_tree_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

#include "engine/store_builder.h"
#include "gui/item_icons.h"
#include "views/node_lookup.h"
#include "views/view_fixture.h"

namespace plenova {
namespace {

using testing::FinishScan;
using testing::StoreBuilder;

// /data
//   sub/    deep/big.bin (1000 B) and a.txt b.txt c.txt d.dat (30 B): a group
//   few/    x1 x2 x3 (5 B)
//   top.bin (7 B)
struct Fixture {
    // Members are destroyed in reverse order, so the model goes first, before the tree it was
    // given and the format and icons passed to its constructor.
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;
    TSizeFormat format;
    TItemIcons icons;
    TFolderTreeModel model{format, icons};

    Fixture() {
        StoreBuilder b(u"/data");
        PMFT_RECORD root = b.Folder(nullptr, u"/data");
        PMFT_RECORD sub = b.Folder(root, u"sub");
        b.File(b.Folder(sub, u"deep"), u"big.bin", 1000, 4096);
        // Four files of 4096 allocated bytes make 16384 here, against 4096 in deep/, which decides
        // their order below sub.
        for (const char16_t* name : {u"a.txt", u"b.txt", u"c.txt", u"d.dat"})
            b.File(sub, name, 30, 4096);
        PMFT_RECORD few = b.Folder(root, u"few");
        for (const char16_t* name : {u"x1", u"x2", u"x3"})
            b.File(few, name, 5, 4096);
        b.File(root, u"top.bin", 7, 4096);
        stores.push_back(std::move(b.store));
        FinishScan(stores);
        // Expected cells such as "1.1 KB" hold a decimal point, so the format must not follow the
        // machine's locale.
        format.locale = QLocale::c();
        tree.LoadTree(stores, {.Lazy = true});
        model.SetTree(&tree);
    }
    QModelIndex At(std::u16string_view path) { return model.IndexOf(FindNodeByPath(tree, path)); }
    // The "Files in" row below a folder.
    QModelIndex GroupOf(const QModelIndex& folder) {
        // Looks at direct children only and returns the first group; a folder without one gives an
        // invalid index.
        for (int row = 0; row < model.rowCount(folder); ++row)
            if (tree.Nodes().Node(TFolderTreeModel::NodeOf(model.index(row, 0, folder))).IsGroup())
                return model.index(row, 0, folder);
        return {};
    }
    // The index may lie in any column of its row: the sibling in the wanted column is read, after
    // its position is looked up.
    std::string Cell(const QModelIndex& index, TTreeColumn column) {
        return index.siblingAtColumn(TFolderTreeModel::ModelColumnOf(column))
            .data()
            .toString()
            .toStdString();
    }
};

TEST(FolderTreeModel, PassesTheModelTesterThroughLoadsSortsAndResets) {
    Fixture f;
    // The tester listens to the model's signals from here on, so it has to exist before the sorts
    // and resets below. In Fatal mode a broken model rule aborts the whole program instead of
    // failing this test.
    QAbstractItemModelTester tester(&f.model,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeView view;
    view.setModel(&f.model);
    view.expandAll();
    for (int column = 0; column < kTreeColumnCount; ++column)
        EXPECT_TRUE(f.model.HeaderClick(column));
    // Valid columns run from 0 to kTreeColumnCount - 1, so the count itself is the first one
    // refused.
    EXPECT_FALSE(f.model.HeaderClick(kTreeColumnCount));
    f.model.SetTree(nullptr);
    EXPECT_EQ(f.model.rowCount(), 0);
    f.model.SetTree(&f.tree);
    EXPECT_EQ(f.model.rowCount(), 1);
}

TEST(FolderTreeModel, RowsAndCellsInDisplayOrder) {
    Fixture f;
    // The model's columns are the columns as shown.
    std::vector<std::string> headers;
    for (int c = 0; c < f.model.columnCount(); ++c)
        headers.push_back(f.model.headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(headers,
              (std::vector<std::string>{"Folder", "% of Parent", "Size", "Allocated", "Items",
                                        "Files", "Folders", "Modified", "Attributes", "Permissions",
                                        "Owner", "Group", "Before", "Change", "Change %"}));
    const QModelIndex root = f.model.index(0, 0);
    EXPECT_EQ(f.Cell(root, kTreeFolder), "/data");
    EXPECT_EQ(f.Cell(root, kTreePercent), "100.0 %");
    EXPECT_EQ(f.Cell(root, kTreeSize), "1.1 KB");  // 1000 + 120 + 15 + 7 bytes
    // Five files in and below sub, three in few and top.bin; the folders are sub, deep and few,
    // and Items is the sum of both.
    EXPECT_EQ(f.Cell(root, kTreeFiles), "9");
    EXPECT_EQ(f.Cell(root, kTreeFolders), "3");
    EXPECT_EQ(f.Cell(root, kTreeItems), "12");
    // Sorted by Allocated, descending: sub (5 files), few (3), top.bin.
    ASSERT_EQ(f.model.rowCount(root), 3);
    // Allocated bytes are 20480 for sub, 12288 for few and 4096 for top.bin.
    EXPECT_EQ(f.Cell(f.model.index(0, 0, root), kTreeFolder), "sub");
    EXPECT_EQ(f.Cell(f.model.index(2, 0, root), kTreeFolder), "top.bin");
    // The group's four files allocate more than deep/: it comes first; its
    // counts are empty.
    const QModelIndex sub = f.model.index(0, 0, root);
    ASSERT_EQ(f.model.rowCount(sub), 2);
    const QModelIndex group = f.model.index(0, 0, sub);
    EXPECT_EQ(f.Cell(group, kTreeFolder), "[4 Files in /data/sub]");
    EXPECT_EQ(f.Cell(group, kTreeFiles), "");
    EXPECT_EQ(f.model.rowCount(group), 4);
    EXPECT_TRUE(f.model.hasChildren(group));
    EXPECT_FALSE(f.model.hasChildren(f.model.index(0, 0, group)));
    // Numbers are right-aligned, names left.
    EXPECT_TRUE(f.model.index(0, TFolderTreeModel::ModelColumnOf(kTreeSize))
                    .data(Qt::TextAlignmentRole)
                    .toInt() &
                Qt::AlignRight);
    EXPECT_TRUE(root.data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
}

TEST(FolderTreeModel, SortingKeepsExpandedAndSelectedNodes) {
    Fixture f;
    QTreeView view;
    view.setModel(&f.model);
    // A plain index holds only until the model is sorted, so this one serves the set-up alone.
    // Afterwards rows are looked up by path again, or followed by the persistent index, which the
    // model has to update.
    const QModelIndex few = f.At(u"/data/few");
    view.expand(f.model.index(0, 0));
    view.expand(few);
    const QPersistentModelIndex x2(f.At(u"/data/few/x2"));
    view.selectionModel()->select(x2, QItemSelectionModel::ClearAndSelect);
    // Name ascending, then descending: x2 stays x2 and few stays open.
    for (const bool descending : {false, true}) {
        f.model.SetSort(kTreeFolder, descending);
        ASSERT_TRUE(x2.isValid());
        EXPECT_EQ(f.Cell(x2, kTreeFolder), "x2");
        // The middle one of x1, x2 and x3 has row 1 in either direction.
        EXPECT_EQ(x2.row(), 1);
        EXPECT_TRUE(view.isExpanded(f.At(u"/data/few")));
        EXPECT_TRUE(view.selectionModel()->isSelected(f.At(u"/data/few/x2")));
        const QModelIndex top = f.model.index(0, 0);
        EXPECT_EQ(f.Cell(f.model.index(0, 0, top), kTreeFolder), descending ? "top.bin" : "few");
    }
}

TEST(FolderTreeModel, DragsFilesOfThisMachineOnly) {
    Fixture f;
    const QModelIndex group = f.GroupOf(f.At(u"/data/sub"));
    // The caller owns what mimeData returns.
    std::unique_ptr<QMimeData> data(f.model.mimeData({group, f.At(u"/data/top.bin")}));
    ASSERT_TRUE(data);
    QStringList paths;
    for (const QUrl& url : data->urls())
        paths << url.toLocalFile();
    EXPECT_EQ(paths.size(), 5);  // the group's four files and top.bin
    EXPECT_TRUE(paths.contains(QStringLiteral("/data/sub/c.txt")));
    EXPECT_TRUE(paths.contains(QStringLiteral("/data/top.bin")));
    // File managers take the drop as a copy by default.
    EXPECT_TRUE(data->data(QStringLiteral("x-special/gnome-copied-files"))
                    .startsWith("copy\nfile:///data/"));
    // A dump's paths name no file here.
    f.stores[0]->FSourceKind = TSourceKind::DumpFile;
    // Only the source kind differs from the drag above; with no data, a Qt view starts no drag.
    EXPECT_EQ(f.model.mimeData({f.At(u"/data/top.bin")}), nullptr);
}

}  // namespace
}  // namespace plenova
