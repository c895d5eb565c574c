/*
 * Checks the size, count and date totals that CalculateDirSizes puts on the folders of a store,
 * and how RemoveRecords takes records out of them again. Small hand-built trees give sums that can
 * be worked out on paper; random trees of 20000 records are compared with totals added up slowly,
 * record by record. The tests set marks such as Filtered, Deleted or DoNotCountFlag straight on
 * the records and then calculate, since the totals only follow at the next calculation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>

#include "engine/ntfs_files.h"
#include "engine/store_builder.h"
#include "fixtures/synthetic_store.h"

namespace plenova {
namespace {

using testing::StoreBuilder;

// Compares pointers, so a different record with the same name does not count as found.
bool HasChild(const TMFT_RECORD* folder, const TMFT_RECORD* child) {
    auto children = folder->Children();
    return std::find(children.begin(), children.end(), child) != children.end();
}

// root/{a.txt, sub/{b.bin, deep/{c.dat}}}
struct SmallTree {
    // Must stay the first member: the records below are made through it, and members are
    // initialized in the order of their declaration.
    StoreBuilder b;
    PMFT_RECORD root = b.Folder(nullptr, u"/data");
    PMFT_RECORD a = b.File(root, u"a.txt", 100, 4096);
    PMFT_RECORD sub = b.Folder(root, u"sub");
    PMFT_RECORD bin = b.File(sub, u"b.bin", 5000, 8192);
    PMFT_RECORD deep = b.Folder(sub, u"deep");
    PMFT_RECORD c = b.File(deep, u"c.dat", 7, 4096);

    void Calculate(bool ignorefilter = false) {
        // After the first argument come wascsv, csvHasFiles, foldersOnly and ignorefilter, the
        // order in which the seeding test passes them. This is a scan with files and no
        // folders-only filter.
        b.store->CalculateDirSizes(true, false, true, false, ignorefilter);
    }
};

TEST(DirSizes, TotalsOwnAndSubtree) {
    SmallTree t;
    t.Calculate();
    EXPECT_EQ(t.root->ThisFolderNumFiles(), 1);
    EXPECT_EQ(t.root->ThisFolderNumDirs(), 1);
    EXPECT_EQ(t.root->ThisFolderTotSize(), 100u);
    EXPECT_EQ(t.root->ThisFolderTotSizeAlloc(), 4096u);
    // The SubFolders totals include the folder's own files: a.txt, b.bin and c.dat make 3 files,
    // 100 + 5000 + 7 = 5107 bytes and 4096 + 8192 + 4096 = 16384 allocated.
    EXPECT_EQ(t.root->SubFoldersNumFiles(), 3);
    EXPECT_EQ(t.root->SubFoldersNumDirs(), 2);
    EXPECT_EQ(t.root->SubFoldersTotSize, 5107u);
    EXPECT_EQ(t.root->SubFoldersTotSizeAlloc, 16384u);
    EXPECT_EQ(t.sub->SubFoldersNumDirs(), 1);
    EXPECT_EQ(t.sub->SubFoldersTotSize, 5007u);
    EXPECT_EQ(t.bin->SubFoldersTotSize, 5000u);  // a file carries its own size
    EXPECT_EQ(t.bin->ThisFolderTotSizeAlloc(), 8192u);
    // Children: folders and files mixed, in store order.
    ASSERT_EQ(t.root->Children().size(), 2u);
    EXPECT_EQ(t.root->Children()[0], t.a);
    EXPECT_EQ(t.root->Children()[1], t.sub);
    EXPECT_EQ(t.c->Children().size(), 0u);
}

TEST(DirSizes, RecalculationGivesTheSameResult) {
    SmallTree t;
    t.Calculate();
    // The second run has to start from cleared totals; adding to the old ones would give 10214
    // bytes and list the children twice.
    t.Calculate();
    EXPECT_EQ(t.root->SubFoldersTotSize, 5107u);
    EXPECT_EQ(t.root->SubFoldersNumFiles(), 3);
    EXPECT_EQ(t.root->Children().size(), 2u);
}

TEST(DirSizes, FilteredRecordsCountOnlyWhenTheFilterIsIgnored) {
    SmallTree t;
    t.bin->Filtered = true;
    t.Calculate();
    // Only a.txt and c.dat are left: 100 + 7.
    EXPECT_EQ(t.root->SubFoldersTotSize, 107u);
    EXPECT_EQ(t.sub->ThisFolderNumFiles(), 0);
    EXPECT_FALSE(HasChild(t.sub, t.bin));
    EXPECT_EQ(t.bin->SubFoldersTotSize, 0u);  // skipped entirely
    // The mark on b.bin is still set; only the argument differs, so the same tree must now give
    // the full totals.
    t.Calculate(true);
    EXPECT_EQ(t.root->SubFoldersTotSize, 5107u);
    EXPECT_TRUE(HasChild(t.sub, t.bin));
}

TEST(DirSizes, DeletedRecordsAddNothingButFilesKeepTheirOwnSize) {
    SmallTree t;
    t.bin->Deleted = true;
    t.deep->Deleted = true;
    t.Calculate();
    EXPECT_EQ(t.bin->ThisFolderTotSize(), 5000u);
    // Unlike a filtered file, which is skipped and shows 0, a deleted one still gets its own size.
    // It is just not passed on to its parents.
    EXPECT_EQ(t.bin->SubFoldersTotSize, 5000u);
    EXPECT_FALSE(HasChild(t.sub, t.bin));
    EXPECT_FALSE(HasChild(t.sub, t.deep));
    EXPECT_EQ(t.sub->ThisFolderNumDirs(), 0);
    EXPECT_EQ(t.root->SubFoldersNumDirs(), 1);
    // c itself is not deleted: it still counts in its ancestors.
    EXPECT_EQ(t.root->SubFoldersTotSize, 107u);
}

// Removed items take everything below them along, filtered records
// included, and the totals are those of the last calculation's kind.
TEST(DirSizes, RemovedRecordsLeaveTheTotalsWithEverythingBelowThem) {
    for (const bool ignoreFilter : {false, true}) {
        SmallTree t;
        t.c->Filtered = true;
        t.Calculate(ignoreFilter);
        // Counts deep and the filtered c below it, in both rounds.
        EXPECT_EQ(t.b.store->RemoveRecords({t.deep}), 2);
        EXPECT_TRUE(t.c->Deleted);
        // 100 + 5000 in both rounds, but reached differently. With the filter obeyed, c was never
        // in the totals, and taking its 7 bytes off would give 5093; with the filter ignored, it
        // was counted and has to come off 5107.
        EXPECT_EQ(t.root->SubFoldersTotSize, 5100u);
        EXPECT_EQ(t.root->SubFoldersTotSizeAlloc, 12288u);
        EXPECT_EQ(t.root->SubFoldersNumFiles(), 2);
        EXPECT_EQ(t.root->SubFoldersNumDirs(), 1);
        EXPECT_EQ(t.sub->ThisFolderNumDirs(), 0);
        EXPECT_FALSE(HasChild(t.sub, t.deep));
        // Removing again, or nothing, changes nothing.
        EXPECT_EQ(t.b.store->RemoveRecords({t.deep, nullptr}), 0);
        // An ordinary file removed after the folder: 5100 - 100 leaves b.bin alone.
        EXPECT_EQ(t.b.store->RemoveRecords({t.a}), 1);
        EXPECT_EQ(t.root->SubFoldersTotSize, 5000u);
        EXPECT_EQ(t.root->ThisFolderNumFiles(), 0);
        // The filter's mark is kept: the kind of calculation is the last one.
        EXPECT_TRUE(t.c->Filtered);
    }
}

// The name that counted a hard-linked file's allocation is removed: a name
// left takes the counting over, so the allocation stays in the totals once;
// with the last name gone it leaves them.
TEST(DirSizes, RemovingTheCountingNameOfAHardLinkHandsTheAllocationOver) {
    SmallTree t;
    PMFT_RECORD first = t.b.File(t.deep, u"first.dat", 7, 4096);
    PMFT_RECORD second = t.b.File(t.root, u"second.dat", 7, 4096);
    // Set by hand so that first is the name that counts the allocation at the start.
    second->DoNotCountFlag = true;
    // Both names get an equal entry, which marks them as names of the same file.
    for (PMFT_RECORD name : {first, second})
        t.b.store->FLinkedFiles[name->RecNo] = {42, 1234, 2};
    t.Calculate();
    // The tree's 16384 plus 4096 for the linked file, counted once for its two names.
    EXPECT_EQ(t.root->SubFoldersTotSizeAlloc, 20480u);
    t.b.store->RemoveRecords({first});
    EXPECT_FALSE(second->DoNotCountFlag);
    // The 4096 of first goes and the 4096 of second comes in, so the sum stays the same.
    EXPECT_EQ(t.root->SubFoldersTotSizeAlloc, 20480u);
    // Sizes are counted for each name: 5107 + 7 + 7 before the removal, 5107 + 7 after it.
    EXPECT_EQ(t.root->SubFoldersTotSize, 5114u);
    t.b.store->RemoveRecords({second});
    EXPECT_EQ(t.root->SubFoldersTotSizeAlloc, 16384u);
}

TEST(DirSizes, HardLinkNamesCountTheirSizeNotTheirAllocation) {
    SmallTree t;
    PMFT_RECORD link = t.b.File(t.deep, u"link.dat", 7, 4096);
    link->DoNotCountFlag = true;
    t.Calculate();
    EXPECT_EQ(t.deep->ThisFolderNumFiles(), 2);
    // Both names add their 7 bytes, while the allocation below comes from c.dat alone.
    EXPECT_EQ(t.deep->ThisFolderTotSize(), 14u);
    EXPECT_EQ(t.deep->ThisFolderTotSizeAlloc(), 4096u);
    EXPECT_EQ(t.root->SubFoldersNumFiles(), 4);
    EXPECT_EQ(t.root->SubFoldersTotSize, 5114u);
    EXPECT_EQ(t.root->SubFoldersTotSizeAlloc, 16384u);
    EXPECT_EQ(link->SubFoldersTotSizeAlloc, 4096u);  // its own row still shows it
}

TEST(DirSizes, SeedingByResultFileKindAndFoldersOnlyFilter) {
    struct Case {
        const char* what;
        bool wascsv, csvHasFiles, foldersOnly;
        uint64_t subTotal;  // sub's SubFoldersTotSize
        int32_t subFiles;   // sub's SubFoldersNumFiles
        int32_t rootDirs;   // root's ThisFolderNumDirs
    };
    // sub carries a folder row of 900 bytes and 11 files as imported.
    const Case cases[] = {
        {"scan", false, true, false, 5007, 2, 1},
        {"scan, folders-only filter", false, true, true, 900 + 5007, 2, 1},
        {"csv with files", true, true, false, 5007, 2, 1},
        {"csv folders only", true, false, false, 900 + 5007, 11 + 2, 0},
    };
    for (const auto& c : cases) {
        SmallTree t;
        // These stand for values read from a folder's own row. A calculation either starts from
        // them or clears them: 900 + 5007 bytes where the size is kept, plain 5007 where it is
        // not.
        t.sub->FileSize = 900;
        t.sub->Folder->SubFoldersNumFiles = 11;
        t.b.store->CalculateDirSizes(true, c.wascsv, c.csvHasFiles, c.foldersOnly, false);
        EXPECT_EQ(t.sub->SubFoldersTotSize, c.subTotal) << c.what;
        // The imported count is kept only for a csv without files, 11 + 2 = 13. The folders-only
        // filter on a scan keeps the 900 bytes but counts the files afresh, giving 2.
        EXPECT_EQ(t.sub->SubFoldersNumFiles(), c.subFiles) << c.what;
        // A csv without files is also the one case where sub is not counted as a folder of root.
        EXPECT_EQ(t.root->ThisFolderNumDirs(), c.rootDirs) << c.what;
    }
}

TEST(DirSizes, CsvSourcesIgnoreTheFilteredFlag) {
    SmallTree t;
    t.bin->Filtered = true;
    t.b.store->CalculateDirSizes(true, true, true, false, false);
    // ignorefilter is false here, yet b.bin is counted: wascsv alone is enough to pass over the
    // mark.
    EXPECT_EQ(t.root->SubFoldersTotSize, 5107u);
}

// An MFT-shaped store whose entry at position 10 is $UpCase.
struct UpcaseStore {
    StoreBuilder b;
    PMFT_RECORD root = b.Folder(nullptr, u"C:");
    PMFT_RECORD upcase = nullptr;
    PMFT_RECORD data = nullptr;
    explicit UpcaseStore(uint64_t upcaseAlloc) {
        // The root takes position 0 and these nine fillers positions 1 to 9. They are empty, so
        // they add nothing to the totals.
        for (int i = 1; i < 10; ++i)
            b.File(root, u"$Sys", 0, 0);
        upcase = b.File(root, u"$UpCase", 131072, upcaseAlloc);
        data = b.File(root, u"data.bin", 100000, 102400);
    }
};

TEST(DirSizes, AllocationScaleFromUpcase) {
    struct Case {
        const char* what;
        uint64_t upcaseAlloc;
        uint64_t dataAlloc;
    };
    // The factor is the size of $UpCase, 131072, against its allocation as read. In 64 KiB
    // clusters it fills 2, read as 2 * 4096 = 8192, so allocations grow 16 times; in 512-byte
    // clusters it fills 256, read as 1048576, so they shrink 8 times.
    const Case cases[] = {
        {"64 KiB clusters read as 4 KiB: a = 16", 8192, 102400 * 16},
        {"512-byte clusters read as 4 KiB: b = 8", 1048576, 102400 / 8},
        {"same cluster size", 131072, 102400},
    };
    for (const auto& c : cases) {
        UpcaseStore s(c.upcaseAlloc);
        s.b.store->CalculateDirSizes(true, false, true, false, false);
        EXPECT_EQ(s.data->AllocSize, c.dataAlloc) << c.what;
        EXPECT_EQ(s.upcase->AllocSize, 131072u) << c.what;
        EXPECT_EQ(s.root->SubFoldersTotSizeAlloc, c.dataAlloc + 131072) << c.what;
        // $UpCase now matches its size, so a second calculation scales nothing.
        s.b.store->CalculateDirSizes(true, false, true, false, false);
        EXPECT_EQ(s.data->AllocSize, c.dataAlloc) << c.what;
    }
}

TEST(DirSizes, ScaleIsTakenOnlyFromAnUpcaseAtPositionTen) {
    UpcaseStore s(8192);
    // The entry keeps its name and place, but a size of 0 gives no usable factor, so data.bin
    // stays as it was.
    s.upcase->FileSize = 0;
    s.b.store->CalculateDirSizes(true, false, true, false, false);
    EXPECT_EQ(s.data->AllocSize, 102400u);
    UpcaseStore renamed(8192);
    // The name is compared with its case: $upcase in the same position is not taken for $UpCase.
    renamed.b.store->SetRecordName(renamed.upcase, u"$upcase");
    renamed.b.store->CalculateDirSizes(true, false, true, false, false);
    EXPECT_EQ(renamed.data->AllocSize, 102400u);
}

TEST(DirSizes, FilteredRecordsAreRescaledToo) {
    UpcaseStore s(8192);
    s.data->Filtered = true;
    // $UpCase has to be corrected even when filtered. Left at 8192, it would give the factor 16
    // again in the second calculation.
    s.upcase->Filtered = true;
    s.b.store->CalculateDirSizes(true, false, true, false, false);
    s.b.store->CalculateDirSizes(true, false, true, false, false);
    EXPECT_EQ(s.data->AllocSize, 102400u * 16);  // once, not twice
}

TEST(DirSizes, FolderDatesBecomeTheLatestFileDateWhenAsked) {
    SmallTree t;
    t.root->ModifiedDate = 100;
    t.sub->ModifiedDate = 100;
    t.deep->ModifiedDate = 500;
    t.a->ModifiedDate = 200;
    t.bin->ModifiedDate = 300;
    t.c->ModifiedDate = 400;
    t.Calculate();
    EXPECT_EQ(t.root->ModifiedDate, 100);  // off by default
    t.b.store->FShowMaxModifiedDate = true;
    t.Calculate();
    // 400 is the date of c.dat, two folders further down. The 500 of deep does not travel up,
    // because only file dates are passed to the ancestors.
    EXPECT_EQ(t.root->ModifiedDate, 400);
    EXPECT_EQ(t.sub->ModifiedDate, 400);
    EXPECT_EQ(t.deep->ModifiedDate, 500);  // its own date is later already
}

}  // namespace
}  // namespace plenova

namespace plenova {
namespace {

// The totals written out as the definition reads: every counted record adds
// itself to its parent and to every further ancestor.
struct LiteralTotals {
    // The this fields cover direct children only; the sub fields cover everything below, direct
    // children included.
    int32_t thisFiles = 0, thisDirs = 0, subFiles = 0, subDirs = 0;
    uint64_t thisSize = 0, thisAlloc = 0, subSize = 0, subAlloc = 0;
};

TEST(DirSizes, MatchesTheRecordByRecordDefinitionOnARandomTree) {
    auto store = fixtures::MakeSyntheticStore({.records = 20000, .seed = 3});
    std::mt19937 rng(11);
    for (PMFT_RECORD r : store->FFileList) {
        // The marks are drawn independently, so a record can carry several, and a marked folder
        // can have unmarked files below it that still count further up.
        r->Filtered = rng() % 10 == 0;
        r->Deleted = rng() % 15 == 0;
        r->DoNotCountFlag = rng() % 12 == 0;
    }
    // As built (parents first) and reversed (children first, as in an MFT).
    for (int run = 0; run < 4; ++run) {
        const bool ignorefilter = run % 2 == 1;
        // Reversed once only, so runs 2 and 3 both see children first, and each order is tried
        // with the filter obeyed and ignored.
        if (run == 2) std::reverse(store->FFileList.begin(), store->FFileList.end());
        store->CalculateDirSizes(true, false, true, false, ignorefilter);
        std::unordered_map<const TMFT_RECORD*, LiteralTotals> expected;
        for (const TMFT_RECORD* p : store->FFileList) {
            if (p->Filtered && !ignorefilter) continue;
            if (p->Deleted || !p->ParentMFTRec) continue;
            // This reference stays good while the loops below add ancestors: an unordered_map may
            // rehash on insertion, but its elements do not move.
            LiteralTotals& parent = expected[p->ParentMFTRec];
            const uint64_t alloc = p->DoNotCountFlag ? 0 : p->AllocSize;
            if (p->IsFolder()) {
                ++parent.thisDirs;
                // Starts at the parent itself, which is why the sub totals contain the this
                // totals.
                for (auto* a = p->ParentMFTRec; a; a = a->ParentMFTRec)
                    ++expected[a].subDirs;
            } else {
                ++parent.thisFiles;
                parent.thisSize += p->FileSize;
                parent.thisAlloc += alloc;
                for (auto* a = p->ParentMFTRec; a; a = a->ParentMFTRec) {
                    ++expected[a].subFiles;
                    expected[a].subSize += p->FileSize;
                    expected[a].subAlloc += alloc;
                }
            }
        }
        for (const TMFT_RECORD* f : store->FDirList) {
            // A folder that nothing was added to gets a fresh entry of zeros here, so empty
            // folders are checked too.
            const LiteralTotals& e = expected[f];
            ASSERT_EQ(f->ThisFolderNumFiles(), e.thisFiles);
            ASSERT_EQ(f->ThisFolderNumDirs(), e.thisDirs);
            ASSERT_EQ(f->ThisFolderTotSize(), e.thisSize);
            ASSERT_EQ(f->ThisFolderTotSizeAlloc(), e.thisAlloc);
            ASSERT_EQ(f->SubFoldersNumFiles(), e.subFiles);
            ASSERT_EQ(f->SubFoldersNumDirs(), e.subDirs);
            ASSERT_EQ(f->SubFoldersTotSize, e.subSize);
            ASSERT_EQ(f->SubFoldersTotSizeAlloc, e.subAlloc);
            ASSERT_EQ(f->Children().size(), static_cast<uint32_t>(e.thisFiles + e.thisDirs));
        }
    }
}

}  // namespace
}  // namespace plenova

namespace plenova {
namespace {

// A folder's date becomes the latest date of any counted file below it when
// that is later than its own, whether the store lists parents first (one
// pass from the end) or not (a walk over the tree).
TEST(DirSizes, LatestFileDatesOnARandomTreeInEitherListOrder) {
    auto store = fixtures::MakeSyntheticStore({.records = 20000, .seed = 5});
    store->FShowMaxModifiedDate = true;
    std::mt19937 rng(7);
    std::unordered_map<const TMFT_RECORD*, TDateTime> own;
    for (PMFT_RECORD r : store->FFileList) {
        // Whole days from 40000 to 44999 are exact in a double, so the dates can be compared for
        // equality below.
        r->ModifiedDate = 40000 + rng() % 5000;
        r->Filtered = rng() % 10 == 0;
        r->Deleted = rng() % 15 == 0;
        own[r] = r->ModifiedDate;
    }
    std::unordered_map<const TMFT_RECORD*, TDateTime> expected;
    std::unordered_map<const TMFT_RECORD*, uint32_t> children;
    for (const TMFT_RECORD* p : store->FFileList) {
        // Relies on parents coming first in the list as built: an ancestor's own date must be in
        // the map before a file raises it. An entry made by the lookup below would start at 0, and
        // emplace would not replace it.
        expected.emplace(p, own[p]);
        // Counted before folders are passed over, since folders are children too but pass on no
        // date.
        if (p->ParentMFTRec && !p->Filtered && !p->Deleted) ++children[p->ParentMFTRec];
        if (p->IsFolder() || p->Filtered || p->Deleted) continue;
        for (auto* a = p->ParentMFTRec; a; a = a->ParentMFTRec)
            if (own[p] > expected[a]) expected[a] = own[p];
    }
    for (bool reversed : {false, true}) {
        // The expected values above do not depend on the list order, so they are worked out once
        // and serve both rounds.
        if (reversed) std::reverse(store->FFileList.begin(), store->FFileList.end());
        // The first round raised the folder dates in place. Without this reset, the second would
        // start from the finished result and pass without doing anything.
        for (PMFT_RECORD r : store->FFileList)
            r->ModifiedDate = own[r];
        store->CalculateDirSizes(true, false, true, false, false);
        for (const TMFT_RECORD* f : store->FDirList) {
            ASSERT_EQ(f->ModifiedDate, expected[f]) << (reversed ? "reversed" : "parents first");
            ASSERT_EQ(f->Children().size(), children[f]);  // the counts are whole again
        }
    }
}

}  // namespace
}  // namespace plenova
