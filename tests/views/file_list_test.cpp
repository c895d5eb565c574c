/*
 * Checks the flat file list merged from several stores, and the record order that the merge relies
 * on. Most tests load stores, build a folder tree from them, and pass both the stores and the
 * tree's sources to LoadFileList; rows are then read as nodes below kRootNode, each leading to a
 * store's record. The last test leaves the list out and holds SortFileRecords against
 * CompareFileRecords.
 */
#include "views/file_list.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/owner_ids.h"
#include "views/folder_tree.h"
#include "views/view_fixture.h"

namespace plenova {
namespace {

using testing::Q;

using testing::FinishScan;
using testing::StoreBuilder;

// Two sources: /one holds f1..f60 (allocations 1..60 clusters), /two holds
// g1..g60 (allocations 1..60 clusters, shifted by one so that sizes tie).
struct TwoSources {
    // Declared first and so destroyed last: the tree and the list, whose rows lead to records in
    // these stores, go before them.
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;
    TFileList list;
    TSizeFormat format;
    TwoSources() {
        StoreBuilder one(u"/one"), two(u"/two");
        PMFT_RECORD r1 = one.Folder(nullptr, u"/one");
        PMFT_RECORD d1 = one.Folder(r1, u"dir");
        PMFT_RECORD r2 = two.Folder(nullptr, u"/two");
        for (int i = 1; i <= 60; ++i) {
            // Two digits with a leading zero, 7 giving f07, so that order by name is also order by
            // number.
            const std::u16string n =
                u"f" + std::u16string(1, u'0' + i / 10) + char16_t(u'0' + i % 10);
            // Odd numbers go in the root and even ones in dir, 30 each. Multiples of 3 get
            // attribute 0x20 and the other f files 0x1, while no attribute is set on the g files.
            one.File(i % 2 ? r1 : d1, n, i * 100, i * 4096ull)->DOSAttrib = i % 3 == 0 ? 0x20 : 0x1;
            two.File(r2, u"g" + n.substr(1), i * 100, i * 4096ull);
        }
        stores.push_back(std::move(one.store));
        stores.push_back(std::move(two.store));
        FinishScan(stores);
        tree.LoadTree(stores);
        format.locale = QLocale::c();
    }
    // The sources come from the tree, so the constructor has to load the tree before a test can
    // call this.
    void Load(TFileListOptions options) { list.LoadFileList(stores, tree.Sources(), options); }
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (TNodeId id : list.Nodes().Children(kRootNode))
            names.emplace_back(list.Record(id).Name());
        return names;
    }
};

TEST(FileList, TopOfTwoSourcesWithTiesToTheEarlierSource) {
    TwoSources s;
    s.Load({.Limit = 100});
    const auto names = s.Names();
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names[0], u"f60");  // equal allocation: the first source's record first
    EXPECT_EQ(names[1], u"g60");
    EXPECT_EQ(names[2], u"f59");
    // The limit cuts the 20 smallest of the 120 files, numbers 01 to 10 of both sources, so g11 is
    // last.
    EXPECT_EQ(names[99], u"g11");
    EXPECT_EQ(s.list.TotFilesNum, 100);
    uint64_t size = 0;
    // Both files of a number have i * 100 bytes, hence the 2. The totals cover only the rows
    // listed: 355,000 bytes.
    for (int i = 11; i <= 60; ++i)
        size += 2 * i * 100;
    EXPECT_EQ(s.list.TotFilesSize, size);

    // Without a limit: every file of every source, largest allocation first.
    s.Load({.Limit = 0});
    EXPECT_EQ(s.Names().size(), 120u);
    EXPECT_EQ(s.Names().back(), u"g01");
    EXPECT_EQ(s.list.ListTotalsText(s.format).left(12), Q(u"(120 files  "));
}

TEST(FileList, SortColumnsFollowTheHeader) {
    TwoSources s;
    // Attributes start ascending: the merge runs reversed over the
    // descending attribute order.
    EXPECT_EQ(s.list.HeaderClick(kFileAttributes, 1000), THeaderAction::Reload);
    EXPECT_FALSE(s.list.SortDescending());
    // The 60 g files have attribute 0, below 0x1 and 0x20, so they fill all ten rows.
    s.Load({.Limit = 10});
    for (TNodeId id : s.list.Nodes().Children(kRootNode))
        EXPECT_EQ(s.list.Record(id).DOSAttrib, 0u);
    // A second click on the same column turns the direction. Under a limit the rows are only the
    // top of the old order, so sorting them in place could not bring in the files that now belong
    // there. Twenty files have 0x20, enough for all ten rows.
    EXPECT_EQ(s.list.HeaderClick(kFileAttributes, 1000), THeaderAction::Reload);
    s.Load({.Limit = 10});
    for (TNodeId id : s.list.Nodes().Children(kRootNode))
        EXPECT_EQ(s.list.Record(id).DOSAttrib, 0x20u);

    EXPECT_EQ(s.list.HeaderClick(kFileName, 1000), THeaderAction::Reload);
    s.Load({.Limit = 3});
    EXPECT_EQ(s.Names(), (std::vector<std::u16string>{u"f01", u"f02", u"f03"}));

    // Without a limit the loaded rows are sorted where they are.
    s.Load({.Limit = 0});
    EXPECT_EQ(s.list.HeaderClick(kFileSize, 0), THeaderAction::SortedInPlace);
    EXPECT_EQ(s.Names().front(), u"f60");
    EXPECT_EQ(s.list.HeaderClick(kFileSize, 0), THeaderAction::SortedInPlace);
    EXPECT_EQ(s.Names().front(), u"g01");  // the direction turns the name-index tie too
    EXPECT_EQ(s.list.HeaderClick(99, 0), THeaderAction::Ignored);
}

TEST(FileList, SearchFoldersAndPaths) {
    TwoSources s;
    // Case is ignored, and the pattern has to fit the name from its start: f01 to f09, but not g01
    // to g09.
    s.Load({.Limit = 0, .SearchText = u"F0*"});
    EXPECT_EQ(s.Names().size(), 9u);
    EXPECT_FALSE(s.list.PathMatching());
    // A separator in a term matches full paths even in name mode.
    s.Load({.Limit = 0, .SearchText = u"dir/"});
    EXPECT_TRUE(s.list.PathMatching());
    // The 30 even-numbered f files, the ones whose path runs through dir.
    EXPECT_EQ(s.Names().size(), 30u);
    for (const auto& n : s.Names())
        EXPECT_EQ(n[0], u'f');
    // Folders only with "Folders" ticked (or a folders-only term).
    s.Load({.Limit = 0, .SearchText = u"dir"});
    EXPECT_TRUE(s.Names().empty());
    s.Load({.Limit = 0, .SearchText = u"dir", .ShowFolders = true});
    EXPECT_EQ(s.Names(), std::vector<std::u16string>{u"dir"});
    s.Load({.Limit = 0, .SearchText = u"=folders"});
    // Folders of both stores, the roots included: /one, dir and /two.
    EXPECT_EQ(s.Names().size(), 3u);
}

TEST(FileList, CancelKeepsWhatWasMerged) {
    TwoSources s;
    // Set before the load begins, so the load stops at its first check with no row merged, and the
    // totals text is empty rather than a count of 0.
    std::atomic<bool> cancel{true};
    int events = 0;
    s.Load({.Limit = 0, .Cancel = &cancel, .ProcessEvents = [&] { ++events; }});
    EXPECT_EQ(events, 1);  // position 0 of the first store
    EXPECT_TRUE(s.Names().empty());
    EXPECT_EQ(s.list.ListTotalsText(s.format), QString());
}

TEST(FileList, DuplicateRowsAndColumns) {
    StoreBuilder b(u"/d");
    PMFT_RECORD root = b.Folder(nullptr, u"/d");
    PMFT_RECORD x = b.Folder(root, u"x");
    PMFT_RECORD a1 = b.File(root, u"a.txt", 10, 4096);
    PMFT_RECORD a2 = b.File(x, u"a.txt", 10, 4096);
    b.File(root, u"unique.bin", 50, 4096);
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));
    FinishScan(stores);
    TFolderTree tree;
    tree.LoadTree(stores);
    TFileList list;
    TSizeFormat format;
    format.locale = QLocale::c();
    list.LoadFileList(stores, tree.Sources(), {.Limit = 0, .Duplicates = kDupNameSize});
    // Read again after the later loads, so it has to be a reference to the list's own nodes; a
    // copy would still show the first load.
    const TNodeTree& rows = list.Nodes();
    ASSERT_EQ(rows.Children(kRootNode).size(), 3u);
    for (TNodeId id : rows.Children(kRootNode)) {
        const TMFT_RECORD& r = list.Record(id);
        if (&r == a1 || &r == a2) {
            // Count and size leave out the row's own file: of two 10-byte copies, one other copy
            // and 10 bytes remain. That other copy is the row's only child.
            EXPECT_EQ(list.CellText(id, kFileDupCount, format), Q(u"1"));
            EXPECT_EQ(list.CellText(id, kFileDupSize, format), Q(u"10 Bytes"));
            ASSERT_EQ(rows.Children(id).size(), 1u);
            // Compared by address, since both copies have the same name and size and only the
            // record itself tells them apart.
            EXPECT_EQ(&list.Record(rows.Children(id)[0]), &r == a1 ? a2 : a1);
        } else {
            EXPECT_EQ(list.CellText(id, kFileDupCount, format), QString());
            EXPECT_TRUE(rows.Children(id).empty());
        }
    }
    // The first row must have a child here, so an a.txt has to come before unique.bin. All three
    // files allocate 4096 bytes, which leaves that to the tie-break.
    EXPECT_EQ(list.FullPath(rows.Children(rows.Children(kRootNode)[0])[0]).substr(0, 3), u"/d/");

    list.LoadFileList(stores, tree.Sources(),
                      {.Limit = 0, .Duplicates = kDupNameSize, .DuplicatesOnly = true});
    // Each copy of a.txt keeps a top-level row of its own; only unique.bin is gone.
    EXPECT_EQ(rows.Children(kRootNode).size(), 2u);
    // Duplicates only means nothing without a method.
    list.LoadFileList(stores, tree.Sources(), {.Limit = 0, .DuplicatesOnly = true});
    EXPECT_EQ(rows.Children(kRootNode).size(), 3u);
}

TEST(FileList, PercentOfDriveAndSelectionTexts) {
    TwoSources s;
    s.Load({.Limit = 2});
    const TNodeId first = s.list.Nodes().Children(kRootNode)[0];
    // The base is every file of both sources, not the two rows loaded: 1 to 60 add up to 1830
    // clusters, twice that is 3660, and f60 has 60 of them, about 1.64%.
    const double allocatedAll = 2.0 * 4096 * (60 * 61 / 2);
    EXPECT_DOUBLE_EQ(s.list.PercentOfDrive(first), 60 * 4096 / allocatedAll * 100);
    s.list.SetSort(kFileSize, true);
    EXPECT_DOUBLE_EQ(s.list.PercentOfDrive(first), 6000 / (2.0 * 100 * (60 * 61 / 2)) * 100);
    EXPECT_EQ(s.list.SelectionTotalsText(s.format), QString());
    // 6000 / 1024 is 5.86, shown as 5.9 KB; 60 clusters of 4 KB are 240 KB.
    s.list.Nodes().SetSelected(first, true);
    EXPECT_EQ(s.list.SelectionTotalsText(s.format),
              Q(u"Selected Files: 1  Total Size: 5.9 KB  Allocated: 240.0 KB"));
}

// The key sort must give exactly the order the merge compares by.
TEST(FileOrder, KeySortAgreesWithTheComparison) {
    StoreBuilder b(u"/r");
    PMFT_RECORD root = b.Folder(nullptr, u"/r");
    std::mt19937 random(7);
    std::vector<PMFT_RECORD> records;
    // Each field takes just a few values, so many records tie on the sorted field and the
    // tie-breaks get tested as well.
    for (int i = 0; i < 2000; ++i) {
        PMFT_RECORD r = b.File(root, u"n" + std::u16string(1, char16_t(u'a' + random() % 26)),
                               random() % 5, (random() % 4) * 4096);
        // Gives -1.5, -0.5 or 0.5, so the sort keys must also order negative dates correctly.
        r->ModifiedDate = (random() % 3) - 1.5;
        r->DOSAttrib = random() % 3;
        // Twice 0100644 is 66376, which wraps to 840 in 16 bits; the modes are thus 0, 840 and
        // 33188.
        r->Mode = static_cast<uint16_t>(random() % 3 * 0100644);
        r->OwnerIndex = OwnerIndexOf(static_cast<uint32_t>(random() % 3) * 1000);
        r->GroupIndex = random() % 2 ? OwnerIndexOf(5) : kNoOwnerIndex;
        records.push_back(r);
    }
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));
    FinishScan(stores);
    for (TFileOrder order : {TFileOrder::BySize, TFileOrder::ByAllocated, TFileOrder::ByDate,
                             TFileOrder::ByAttributes, TFileOrder::ByNameIndex, TFileOrder::ByName,
                             TFileOrder::ByPermissions, TFileOrder::ByOwner, TFileOrder::ByGroup}) {
        std::vector<PMFT_RECORD> sorted = records;
        // The sort drops null entries, which is why the size must be back to that of records
        // afterwards.
        sorted.push_back(nullptr);
        SortFileRecords(sorted, order);
        ASSERT_EQ(sorted.size(), records.size());
        // Strictly below 0: no two records may compare as equal, even when the sorted field is the
        // same, or the order would not be fixed.
        for (size_t i = 1; i < sorted.size(); ++i)
            ASSERT_LT(CompareFileRecords(sorted[i - 1], sorted[i], order), 0)
                << static_cast<int>(order) << " at " << i;
    }
    EXPECT_GT(CompareFileRecords(nullptr, records[0], TFileOrder::BySize), 0);
    // Records without a group come after every group number, 0 included.
    std::vector<PMFT_RECORD> byGroup = records;
    // byGroup holds the same pointers, so it sees this change. Every other record has group 5 or
    // none, which makes this the only 0 and the first after sorting.
    records[0]->GroupIndex = OwnerIndexOf(0);
    SortFileRecords(byGroup, TFileOrder::ByGroup);
    EXPECT_EQ(byGroup.front(), records[0]);
    EXPECT_EQ(byGroup.back()->GroupIndex, kNoOwnerIndex);
}

}  // namespace
}  // namespace plenova
