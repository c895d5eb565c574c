/*
 * Checks the row model over a file list: row count, order and cell texts, and the child rows that
 * hold duplicate copies. One fixture scans two built stores into a folder tree, fills the list
 * from that tree's sources and shows it through the model. The list changes only while the model
 * is detached from it, so each load or sort goes detach, change, attach.
 */
#include "gui/file_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTreeView>

#include "gui/item_icons.h"
#include "views/folder_tree.h"
#include "views/view_fixture.h"

namespace plenova {
namespace {

using testing::FinishScan;
using testing::StoreBuilder;

// Two sources whose files tie in pairs: /one holds f01..f60 and /two g01..g60,
// fNN and gNN of equal size; both hold "same.bin" (2 bytes), a duplicate.
struct TwoSources {
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;
    TFileList list;
    TSizeFormat format;
    TItemIcons icons;
    // Members are initialised in declaration order, so format and icons must stay above the model
    // that takes them.
    TFileListModel model{format, icons};

    TwoSources() {
        StoreBuilder one(u"/one"), two(u"/two");
        PMFT_RECORD r1 = one.Folder(nullptr, u"/one");
        PMFT_RECORD r2 = two.Folder(nullptr, u"/two");
        // Two digits keep name order equal to number order: 7 gives "07", 60 gives "60". Sizes run
        // from 100 to 6000, so the 2-byte "same.bin" sorts last by size.
        for (int i = 1; i <= 60; ++i) {
            const std::u16string n = std::u16string(1, u'0' + i / 10) + char16_t(u'0' + i % 10);
            one.File(r1, u"f" + n, i * 100, i * 4096ull);
            two.File(r2, u"g" + n, i * 100, i * 4096ull);
        }
        one.File(r1, u"same.bin", 2, 4096);
        two.File(r2, u"same.bin", 2, 4096);
        stores.push_back(std::move(one.store));
        stores.push_back(std::move(two.store));
        FinishScan(stores);
        tree.LoadTree(stores);
        format.locale = QLocale::c();
    }
    void Load(TFileListOptions options) {
        model.SetList(nullptr);
        list.LoadFileList(stores, tree.Sources(), options);
        model.SetList(&list);
    }
    // Without a parent this reads a top-level row; with a row's index it reads that row's
    // children.
    std::string Cell(int row, TFileColumn column, const QModelIndex& parent = {}) {
        return model.index(row, TFileListModel::ModelColumnOf(column), parent)
            .data()
            .toString()
            .toStdString();
    }
};

TEST(FileListModel, PassesTheModelTesterThroughLoadsSortsAndDuplicates) {
    TwoSources s;
    // Fatal mode aborts at the first broken model rule, so the calls below are themselves the
    // checks.
    QAbstractItemModelTester tester(&s.model,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeView view;
    view.setModel(&s.model);
    s.Load({.Limit = 100});
    s.Load({.Limit = 0});
    s.model.SetList(nullptr);
    s.list.HeaderClick(kFileName, 0);
    s.model.SetList(&s.list);
    s.Load({.Limit = 0, .Duplicates = kDupNameSize});
    view.expandAll();
    s.model.RefreshCells();
    // 2 * 60 + 2 files; the located copies are child rows, which the top-level count leaves out.
    EXPECT_EQ(s.model.rowCount(), 122);
}

// The rows are the list's, in its order: the larger first, of a tie the
// earlier source's first; "ALL" sorts the rows it has in place.
TEST(FileListModel, LimitsAndAllOverTwoSourcesWithATie) {
    TwoSources s;
    s.Load({.Limit = 100});
    ASSERT_EQ(s.model.rowCount(), 100);
    EXPECT_EQ(s.Cell(0, kFileName), "f60");
    EXPECT_EQ(s.Cell(1, kFileName), "g60");
    EXPECT_EQ(s.Cell(0, kFilePath), "/one/f60");
    EXPECT_EQ(s.Cell(1, kFilePath), "/two/g60");
    // Rows 98 and 99 are pair 49 counted from 0, and 60 - 49 = 11.
    EXPECT_EQ(s.Cell(99, kFileName), "g11");

    s.Load({.Limit = 0});
    ASSERT_EQ(s.model.rowCount(), 122);
    EXPECT_EQ(s.Cell(121, kFileName), "same.bin");
    s.model.SetList(nullptr);
    EXPECT_EQ(s.list.HeaderClick(kFileName, 0), THeaderAction::SortedInPlace);
    s.model.SetList(&s.list);
    ASSERT_EQ(s.model.rowCount(), 122);
    EXPECT_EQ(s.Cell(0, kFileName), "f01");
    // Last by name as it was by size, so only row 0 shows that the order changed.
    EXPECT_EQ(s.Cell(121, kFileName), "same.bin");
}

TEST(FileListModel, DuplicateCopiesAreChildRowsWithCountAndSize) {
    TwoSources s;
    // The fNN and gNN pairs tie in size but differ in name, so only the two "same.bin" remain.
    s.Load({.Limit = 0, .Duplicates = kDupNameSize, .DuplicatesOnly = true});
    ASSERT_EQ(s.model.rowCount(), 2) << "a row per copy";
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(s.Cell(row, kFileName), "same.bin");
        EXPECT_EQ(s.Cell(row, kFileDupCount), "1") << "the other copies";
        EXPECT_EQ(s.Cell(row, kFileDupSize), "2 Bytes");
        const QModelIndex copy = s.model.index(row, 0);
        ASSERT_EQ(s.model.rowCount(copy), 1);
        // Each row's child is the other copy.
        EXPECT_NE(s.Cell(0, kFilePath, copy), s.Cell(row, kFilePath));
    }
    EXPECT_EQ(
        s.model.headerData(TFileListModel::ModelColumnOf(kFileDupCount), Qt::Horizontal).toString(),
        QStringLiteral("Dup Count"));
}

}  // namespace
}  // namespace plenova
