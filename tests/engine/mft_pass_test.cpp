// The MFT pass over dump files: trailers, geometry, progress, cancel, errors.
#include <gtest/gtest.h>

#include <thread>

#include <filesystem>
#include <fstream>

#include "engine/mft_table.h"
#include "engine/scan_thread.h"
#include "fixtures/synthetic_mft.h"

namespace plenova {
namespace {

using fixtures::DumpTrailer;
using fixtures::MftRecordBuilder;
using testing::ByPath;
using testing::kRoot;
using testing::MftTable;

// The process id keeps test processes that run at the same time apart. Within one process the same
// name gives the same path again, so tests that must not share a file need different names.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("plenova-pass-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// Each byte becomes one UTF-16 unit, which is right for ASCII paths only. A two-byte UTF-8 letter
// in the temporary folder's name would turn into two wrong units.
std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// A volume with 64 KiB clusters: $UpCase (128 KiB) takes 2 clusters, a data
// file 10 clusters.
MftTable SixtyFourKiBVolume() {
    MftTable t;
    for (uint64_t recno = 1; recno <= 11; ++recno) {
        // The MftTable constructor has already stored the root here, and Set would replace it with
        // an ordinary file.
        if (recno == kRoot) continue;
        // The digit is the last one of the record number, so record 11 becomes $Sys1 just like
        // record 1. ByPath keeps one entry for such a pair.
        const std::u16string name =
            recno == 10 ? u"$UpCase" : u"$Sys" + std::u16string(1, u'0' + recno % 10);
        MftRecordBuilder b;
        b.StandardInformation(1, 1, 1, 6).FileName(kRoot, name);
        // The size and the run must agree, because the bare-table case derives the cluster size
        // from them: 131072 bytes over 2 clusters gives 65536.
        if (recno == 10) b.NonResidentData(131072, {{2, 50}});
        t.Set(recno, b);
    }
    // 600000 bytes need 9.2 clusters of 65536, so the run has 10. As the highest number set, 24
    // also fixes the length of the table at 25 records.
    t.Set(24, MftRecordBuilder()
                  .StandardInformation(1, 1, 1, 0)
                  .FileName(kRoot, u"big.bin")
                  .NonResidentData(600000, {{10, 90}}));
    return t;
}

// One table is written with each trailer form. The size check is the same for all three, while the
// expected root name tells whether the drive letter was carried over.
TEST(MftPass, TrailerFormsDecideGeometryAndDriveLetter) {
    MftTable t = SixtyFourKiBVolume();
    struct Case {
        const char* what;
        DumpTrailer trailer;
        std::u16string root;
        // 10 clusters of 64 KiB are 655360 bytes. With the 4 KiB assumption left uncorrected the
        // same run would give 40960.
        uint64_t allocAfterTotals;  // big.bin
    };
    const Case cases[] = {
        {"VOLDATA2", DumpTrailer::VolData2, u"E:", 10u * 65536},
        {"VOLDATA", DumpTrailer::VolData, u"C:", 10u * 65536},
        // A bare table assumes 4 KiB clusters; $UpCase's sizes scale it back.
        {"bare table", DumpTrailer::None, u"C:", 10u * 65536},
    };
    for (const auto& c : cases) {
        // The letter E is passed in each case, but only VOLDATA2 is expected to hand it on; the
        // other two forms fall back to C:.
        auto store = MftTable::Scan(t.Write(c.trailer, 'E', 65536));
        ASSERT_FALSE(store->WasError) << c.what;
        EXPECT_EQ(store->FVOLDATAFLAG, c.trailer != DumpTrailer::None) << c.what;
        EXPECT_EQ(store->MFTRoot->Name(), c.root) << c.what;
        // The allocated size is compared only after the totals have been calculated, as the
        // expected value is defined for that state.
        store->CalculateDirSizes(true, false, true, false, false);
        // If the file is missing, at() throws and the test fails there, with no null record being
        // read.
        EXPECT_EQ(ByPath(*store).at(c.root + u"\\big.bin")->AllocSize, c.allocAfterTotals)
            << c.what;
        EXPECT_EQ(store->NumMFTRecords, 25) << c.what;
    }
}

// The dump holds 25 records of 1024 bytes plus 600 bytes, 26200 in all. The pass has to stop after
// the 25th record although the remainder begins like a valid one.
TEST(MftPass, RemainderBeyondTheLastWholeRecordIsNeverDecoded) {
    MftTable t;
    t.Set(24,
          MftRecordBuilder().StandardInformation(1, 1, 1, 0).FileName(kRoot, u"a").ResidentData(1));
    // The start of a record that would name a file, cut off.
    auto tail = MftRecordBuilder()
                    .StandardInformation(1, 1, 1, 0)
                    .FileName(kRoot, u"ghost")
                    .ResidentData(1)
                    .Build();
    const std::string extra(reinterpret_cast<const char*>(tail.data()), 600);
    auto store = MftTable::Scan(t.Write(DumpTrailer::None, 'C', 4096, extra));
    ASSERT_FALSE(store->WasError);
    auto byPath = ByPath(*store);
    EXPECT_TRUE(byPath.count(u"C:\\a"));
    EXPECT_FALSE(byPath.count(u"C:\\ghost"));
}

// A short read is reported through WasError and the message, not by an exception, and the records
// decoded before it remain usable.
TEST(MftPass, DumpShorterThanItsTrailerPromisesEndsInAnError) {
    MftTable t;
    t.Set(24, MftRecordBuilder()
                  .StandardInformation(1, 1, 1, 0)
                  .FileName(kRoot, u"kept")
                  .ResidentData(1));
    const std::string path = TempPath("short.mft");
    auto volume = fixtures::MakeVolumeData(400);  // the table holds 25 records
    fixtures::WriteDumpFile(path, t.Bytes(), DumpTrailer::VolData2, volume, 'D');
    auto store = MftTable::Scan(path);
    EXPECT_TRUE(store->WasError);
    EXPECT_EQ(store->ErrorMEssage, u"Did not read correct number of bytes");
    EXPECT_TRUE(ByPath(*store).count(u"D:\\kept"));  // what was read stays

    // Found by fuzzing: a trailer promising a billion records had the pass
    // reserve index room for all of them before reading one.
    auto huge = fixtures::MakeVolumeData(400);
    // At 1024 bytes a record this length promises 2^30 records, while the file still holds 25.
    huge.MftValidDataLength = int64_t{1} << 40;
    // The file has to be written again, since Scan deleted it after the first read.
    fixtures::WriteDumpFile(path, t.Bytes(), DumpTrailer::VolData2, huge, 'D');
    store = MftTable::Scan(path);
    EXPECT_TRUE(store->WasError);
    EXPECT_LT(store->FFileListIndex.size(), 100000u);
    // Capacity is checked because a reserve call leaves size() unchanged, so size alone would not
    // reveal the allocation.
    EXPECT_LT(store->FFileList.capacity(), 100000u);
}

// Found by fuzzing: an extension record naming a base record far beyond the
// table grew the number indexes to that number (gigabytes) before any
// record there could exist.
TEST(MftPass, NumbersBeyondTheTableAreNotIndexed) {
    MftTable t;
    // Flags 3 marks the record as in use and as a folder, so the folder index is put to the test
    // as well as the file index.
    t.Set(30, fixtures::MftRecordBuilder().Flags(3).Base(0x7FFFFFF0).FileName(kRoot, u"far"));
    // Here the number beyond the table is the parent reference, not the base record. The table
    // itself ends at record 31, so it has 32 records.
    t.Set(31, fixtures::MftRecordBuilder().Flags(3).FileName(0x7FFFFFF1, u"orphan"));
    const auto store = t.Scan();
    EXPECT_LT(store->FFileListIndex.size(), 100000u);
    EXPECT_LT(store->FDirListIndex.size(), 100000u);
    ASSERT_NE(store->MFTRoot, nullptr);
    // Left out, and counted, so that the window can say so.
    EXPECT_FALSE(ByPath(*store).count(u"D:\\orphan"));
    EXPECT_GE(store->FOrphanRecords, 1);
}

// Creation fails with an exception when the file cannot be opened or its geometry is unusable, so
// no store exists on which ProcessMFTRecords could be called.
TEST(MftPass, UnreadableOrInvalidDumpsAreRefusedAtCreation) {
    EXPECT_THROW(TNTFS_FILES(TSourceKind::DumpFile, u"/nonexistent/x.mft"), std::runtime_error);
    MftTable t;
    const std::string path = TempPath("badgeometry.mft");
    auto volume = fixtures::MakeVolumeData(6);
    volume.BytesPerFileRecordSegment = 0;  // would divide by zero
    fixtures::WriteDumpFile(path, t.Bytes(), DumpTrailer::VolData2, volume);
    // The exception is caught by hand because its text is checked too; EXPECT_THROW would check
    // the type only.
    try {
        TNTFS_FILES store(TSourceKind::DumpFile, Wide(path));
        ADD_FAILURE() << "an invalid record size was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid volume data"), std::string::npos);
    }
    // This dump never goes through MftTable::Scan, which would have deleted it.
    std::filesystem::remove(path);
}

// The dump of 40000 records is built once for the whole suite and then only read, so a test must
// not change or delete it. Each test opens stores of its own on it.
class SyntheticDump : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        path_ = TempPath("synthetic.mft");
        fixtures::SyntheticMftShape shape;
        shape.records = 40000;
        fixtures::WriteDumpFile(path_, fixtures::MakeSyntheticMft(shape), DumpTrailer::VolData2,
                                fixtures::MakeVolumeData(shape.records), 'S');
    }
    static void TearDownTestSuite() { std::filesystem::remove(path_); }

    // Every stored record hangs under the root.
    static void ExpectLinkedTree(const TNTFS_FILES& store) {
        // ASSERT macros return from this helper only, so the calling test goes on after a failure
        // here. The climb relies on parent links that form no cycle.
        for (const TMFT_RECORD* r : store.FFileList) {
            if (!r) continue;
            const TMFT_RECORD* top = r;
            while (top->ParentMFTRec)
                top = top->ParentMFTRec;
            ASSERT_EQ(top, store.MFTRoot);
            ASSERT_NE(r->FilenameLen, 0);  // no placeholder left unfilled
        }
    }
    static inline std::string path_;
};

TEST_F(SyntheticDump, FullPassReportsProgressToOneHundred) {
    TNTFS_FILES store(TSourceKind::DumpFile, Wide(path_));
    std::vector<int32_t> percents;
    store.OnProgress = [&](int32_t, int32_t percent, int64_t, int64_t) {
        percents.push_back(percent);
    };
    store.ProcessMFTRecords();
    ASSERT_FALSE(store.WasError);
    // Four reports mean at least two between the first and the last, so a pass that reported only
    // its start and end would fail.
    ASSERT_GE(percents.size(), 4u);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    // The order check allows equal neighbours: the same percentage may be reported twice, but it
    // may never fall.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    ExpectLinkedTree(store);
    EXPECT_GT(store.FFileList.size(), 39000u);  // hard-link copies add a few
}

// Cancelling is a normal way to end: no error is set, the records stored so far are linked up to
// the root, and progress still finishes at 100.
TEST_F(SyntheticDump, CancelKeepsALinkedPartialTree) {
    TNTFS_FILES store(TSourceKind::DumpFile, Wide(path_));
    int32_t last = -1;
    store.OnProgress = [&](int32_t, int32_t percent, int64_t, int64_t) {
        last = percent;
        // Reports of 0 and 100 are left out so that the request arrives in the middle of the pass,
        // from inside its own callback.
        if (percent > 0 && percent < 100) store.CancelProcess();
    };
    store.ProcessMFTRecords();
    EXPECT_FALSE(store.WasError);
    EXPECT_EQ(last, 100);
    // Empty slots are not counted, since the list may hold null entries and its size would
    // overstate what was read.
    size_t stored = 0;
    for (const TMFT_RECORD* r : store.FFileList)
        stored += r != nullptr;
    EXPECT_GT(stored, 1000u);
    EXPECT_LT(stored, 30000u);  // stopped after the first report (12,800 records)
    ExpectLinkedTree(store);
}

// Two scans read the same dump at the same time, one with a progress callback and one without.
// Equal file counts show that neither disturbed the other.
TEST_F(SyntheticDump, ScanThreadFillsAndTotalsTheStore) {
    TNTFS_FILES a(TSourceKind::DumpFile, Wide(path_));
    TNTFS_FILES b(TSourceKind::DumpFile, Wide(path_));
    TMFTThread ta(a), tb(b);
    // The counter is atomic because the callback need not run on the test's thread.
    std::atomic<int> relayed{0};
    ta.Start([&](TMFTThread&) { ++relayed; });
    tb.Start();
    ta.WaitFor();
    tb.WaitFor();
    EXPECT_TRUE(ta.Terminated());
    EXPECT_FALSE(a.WasError);
    EXPECT_GT(relayed.load(), 2);
    EXPECT_EQ(a.MFTRoot->SubFoldersNumFiles(), b.MFTRoot->SubFoldersNumFiles());
    // The test never calls CalculateDirSizes, so a size above zero shows that the scan thread did
    // the totals itself.
    EXPECT_GT(a.MFTRoot->SubFoldersTotSize, 0u);
    const TOverallProgress overall = OverallProgress({&ta, &tb});
    EXPECT_EQ(overall.percent, 100);
    EXPECT_EQ(overall.files, ta._numfiles + tb._numfiles);
}

// The scan thread runs the step it was given after the read, on its own
// thread, over the whole store; without one it totals the folders.
TEST_F(SyntheticDump, ScanThreadRunsTheStepAfterTheRead) {
    TNTFS_FILES plain(TSourceKind::DumpFile, Wide(path_));
    TNTFS_FILES stepped(TSourceKind::DumpFile, Wide(path_));
    TMFTThread tp(plain), ts(stepped);
    std::thread::id stepThread;
    size_t recordsSeen = 0;
    // The step is set before Start, and the variables it captures are read only after WaitFor, so
    // the two threads never use them at once.
    ts.AfterRead = [&](TNTFS_FILES& store) {
        stepThread = std::this_thread::get_id();
        recordsSeen = store.FFileList.size();
    };
    tp.Start();
    ts.Start();
    tp.WaitFor();
    ts.WaitFor();
    ASSERT_FALSE(plain.WasError);
    // A default-constructed id belongs to no thread, so this fails if the step never ran. The next
    // check rules out that it ran on the test's own thread.
    EXPECT_NE(stepThread, std::thread::id());
    EXPECT_NE(stepThread, std::this_thread::get_id());
    EXPECT_EQ(recordsSeen, stepped.FFileList.size());
    EXPECT_GT(plain.MFTRoot->SubFoldersNumFiles(), 0);    // totalled
    EXPECT_EQ(stepped.MFTRoot->SubFoldersNumFiles(), 0);  // the step did not
}

// No thread is started; the percentages and record counts are set by hand so that only the
// arithmetic is tested.
TEST(MftPass, OverallProgressWeightsMftSourcesByRecordCount) {
    TNTFS_FILES big(TSourceKind::Slow, u"/a"), small(TSourceKind::Slow, u"/b");
    TMFTThread tBig(big), tSmall(small);
    big.NumMFTRecords = 900;
    small.NumMFTRecords = 100;
    tBig._percent = 50;
    tSmall._percent = 100;
    // Weighted by records: (900 * 50 + 100 * 100) / 1000 = 55.
    EXPECT_EQ(OverallProgress({&tBig, &tSmall}).percent, 55);  // 45 + 10
    small.NumMFTRecords = 0;                                   // a folder walk: plain average
    // One source without a record count is enough to drop the weights for all: (50 + 100) / 2 =
    // 75, although the other still has 900 records.
    EXPECT_EQ(OverallProgress({&tBig, &tSmall}).percent, 75);
}

}  // namespace
}  // namespace plenova
