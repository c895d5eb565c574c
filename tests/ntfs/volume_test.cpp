// NTFS volumes read raw: image files, loop devices and mount points scan to
// the same trees as their dumps, and the dump writer is byte-exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/file_name_encoding.h"
#include "engine/mft/mft_dump.h"
#include "ntfs/fixture.h"

namespace plenova {
namespace {

namespace fs = std::filesystem;
using testing::BuildFixture;
using testing::Fixture;

// One record as compared between two scans of the same volume.
struct Row {
    uint64_t recNo, size, alloc;
    // Compared exactly, with no tolerance, so both scans have to turn the same timestamp into the
    // same double.
    double modified;
    bool notCounted, folder;
    bool operator==(const Row&) const = default;
};

// Records by path below the root (the root's own name differs by source).
std::multimap<std::string, Row> Rows(const TNTFS_FILES& store) {
    // Multimap equality compares entries in order, and equal keys keep their insertion order. Two
    // records with the same path therefore have to come in the same sequence in both stores.
    std::multimap<std::string, Row> rows;
    for (const TMFT_RECORD* r : store.FFileList) {
        if (!r || r == store.MFTRoot) continue;
        rows.emplace(testing::PathBelowRoot(store, r),
                     Row{r->RecNo, r->FileSize, r->AllocSize, r->ModifiedDate, r->DoNotCountFlag,
                         r->IsFolder()});
    }
    return rows;
}

std::unique_ptr<TNTFS_FILES> ScanSource(TSourceKind kind, const std::string& path) {
    auto store = std::make_unique<TNTFS_FILES>(kind, BytesToUtf16(path));
    store->ProcessMFTRecords();
    // EXPECT and not ASSERT, which needs a void function. A failed scan is reported here and the
    // caller still gets the store.
    EXPECT_FALSE(store->WasError) << Utf16ToBytes(store->ErrorMEssage);
    store->CalculateDirSizes(true, false, true, false, false);
    return store;
}

// The parameter is a fixture name. A skip inside SetUp also keeps the test body from running, so
// the bodies can rely on a folder being there.
class VolumeFixture : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        fixture = BuildFixture(GetParam());
        if (fixture.folder.empty()) GTEST_SKIP() << fixture.why;
    }
    Fixture fixture;
};

TEST_P(VolumeFixture, ImageScansLikeItsDump) {
    auto image = ScanSource(TSourceKind::Volume, fixture.folder + "/image.img");
    auto dump = ScanSource(TSourceKind::DumpFile, fixture.folder + "/dump-voldata2.mft");
    EXPECT_EQ(image->MFTRoot->Name(), u"image.img:");
    EXPECT_EQ(image->FPathSeparator, u'\\');
    EXPECT_EQ(image->NumMFTRecords, dump->NumMFTRecords);
    EXPECT_EQ(Rows(*image), Rows(*dump));
    EXPECT_EQ(image->MFTRoot->SubFoldersTotSizeAlloc, dump->MFTRoot->SubFoldersTotSizeAlloc);
    EXPECT_GT(image->FVolData.FreeClusters, 0);
    EXPECT_LT(image->FVolData.FreeClusters, image->FVolData.TotalClusters);
}

TEST_P(VolumeFixture, DumpWriterCopiesTheTableByteForByte) {
    const std::string target = fixture.folder + "/written-by-test.mft";
    TDumpRequest request{fixture.folder + "/image.img", target, true, {}, {}};
    int32_t lastPercent = -1;
    request.onProgress = [&](int32_t, int32_t percent, int64_t, int64_t) { lastPercent = percent; };
    const TDumpResult result = DumpMFTFile(request);
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(result.status, "MFT data dump complete.");
    EXPECT_EQ(lastPercent, 100);

    std::ifstream written(target, std::ios::binary),
        table(fixture.folder + "/table.raw", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(written)), {});
    const std::string expected((std::istreambuf_iterator<char>(table)), {});
    // The trailer takes 105 bytes: first the eight of the tag, last the letter that the read-back
    // shows as C:. An ASSERT, as substr throws when its start lies past the end.
    ASSERT_EQ(bytes.size(), expected.size() + 105);
    // A true-or-false check keeps a mismatch from printing both binary tables.
    EXPECT_TRUE(bytes.compare(0, expected.size(), expected) == 0);
    EXPECT_EQ(bytes.substr(expected.size(), 8), "VOLDATA2");
    EXPECT_EQ(bytes.back(), 'C');

    auto readBack = ScanSource(TSourceKind::DumpFile, target);
    auto image = ScanSource(TSourceKind::Volume, fixture.folder + "/image.img");
    EXPECT_EQ(readBack->MFTRoot->Name(), u"C:");
    EXPECT_EQ(readBack->FVolData.BytesPerCluster, image->FVolData.BytesPerCluster);
    EXPECT_EQ(Rows(*readBack), Rows(*image));  // no rescaling needed
    fs::remove(target);
}

INSTANTIATE_TEST_SUITE_P(ClusterSizes, VolumeFixture,
                         ::testing::Values("mixed", "small-clusters", "large-clusters",
                                           "fragmented"));

TEST(Volume, FragmentedTableIsLocatedAcrossItsRuns) {
    Fixture f = BuildFixture("fragmented");
    if (f.folder.empty()) GTEST_SKIP() << f.why;
    // Built by hand and not with ScanSource, to look at the table's runs between the constructor,
    // which decodes the first record, and the full scan.
    TNTFS_FILES store(TSourceKind::Volume, BytesToUtf16(f.folder + "/image.img"));
    EXPECT_GT(store.GetMFTRecord()->DataRuns.size(), 3u);
    store.ProcessMFTRecords();
    store.CalculateDirSizes(true, false, true, false, false);
    const auto rows = Rows(store);
    // Counts the paths that start with b/. Reading on past the first run as if the table were
    // contiguous would miss records stored in later runs, and the count could fall short of 3,000.
    size_t inB = 0;
    for (const auto& [path, row] : rows)
        inB += path.rfind("b/", 0) == 0;
    EXPECT_EQ(inB, 3000u);
}

// Runs a shell command; true on success.
bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

TEST(Volume, LoopDeviceAndMountPointScanLikeTheImage) {
    Fixture f = BuildFixture("small-clusters");
    if (f.folder.empty()) GTEST_SKIP() << f.why;
    const std::string image = f.folder + "/image.img";
    const std::string loopFile = f.folder + "/loop-device";
    // Attaches the image read-only to the first free loop device and catches the device name that
    // losetup prints. Failure, for instance for lack of rights, skips the test.
    if (!Shell("losetup -f --show -r " + image + " > " + loopFile + " 2>/dev/null"))
        GTEST_SKIP() << "no loop device available";
    std::string loop;
    std::getline(std::ifstream(loopFile), loop);
    auto fromImage = ScanSource(TSourceKind::Volume, image);
    {
        // The block ends the store's life before the same device is mounted below.
        auto fromLoop = ScanSource(TSourceKind::Volume, loop);
        EXPECT_EQ(fromLoop->MFTRoot->Name(),
                  BytesToUtf16(fs::path(loop).filename().string() + ":"));
        EXPECT_EQ(Rows(*fromLoop), Rows(*fromImage));
    }
    const std::string mountPoint = f.folder + "/mnt";
    fs::create_directories(mountPoint);
    // When the mount fails, the test still passes on the loop device alone.
    if (Shell("ntfs-3g -o ro " + loop + " " + mountPoint)) {
        auto fromMount = ScanSource(TSourceKind::Volume, mountPoint);
        EXPECT_EQ(fromMount->FPathSeparator, u'/');
        // A mount point gives its full resolved path as the root name, without a colon, which is
        // why record paths can be opened as they stand.
        EXPECT_EQ(fromMount->MFTRoot->Name(), BytesToUtf16(fs::canonical(mountPoint).string()));
        // Paths of a mounted volume are real paths.
        for (const TMFT_RECORD* r : fromMount->FFileList) {
            if (r && r->Name() == u"data.bin") {
                EXPECT_TRUE(fs::exists(Utf16ToBytes(fromMount->GetRecordPath(r))));
            }
        }
        EXPECT_EQ(Rows(*fromMount), Rows(*fromImage));
        // Undone in reverse order, as the mount sits on the loop device. The checks above are
        // EXPECTs, so a mismatch doesn't return early and leave the device attached.
        Shell("umount " + mountPoint);
    }
    Shell("losetup -d " + loop);
}

// One boot sector is altered step by step, and each later case builds on bytes set before it. The
// order of the cases therefore matters: moving one changes what the later ones test.
TEST(Volume, BadVolumesGiveClearErrors) {
    const fs::path folder =
        fs::temp_directory_path() / ("plenova-badvol-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto expectError = [&](const std::string& name, const std::string& bytes,
                           const std::string& expected) {
        const std::string path = (folder / name).string();
        // The stream is a temporary, closed at the end of the statement, so the bytes are written
        // out before the store opens the file.
        std::ofstream(path, std::ios::binary) << bytes;
        try {
            TNTFS_FILES store(TSourceKind::Volume, BytesToUtf16(path));
            ADD_FAILURE() << name << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos)
                << name << ": " << e.what();
        }
    };
    expectError("not-ntfs.img", std::string(4096, 'x'),
                "Could not get volume data for " + (folder / "not-ntfs.img").string() +
                    ", Error: no NTFS boot sector");
    std::string boot(512, '\0');
    boot.replace(3, 8, "NTFS    ");
    boot[0x0B] = 3;  // 3 bytes per sector
    expectError("nonsense.img", boot,
                "Could not get volume data for " + (folder / "nonsense.img").string() +
                    ", Error: invalid sector size");
    // Little-endian: 00 02 is 0x0200, or 512. With 8 sectors per cluster a cluster is 4096 bytes.
    boot[0x0B] = 0;
    boot[0x0C] = 2;  // 512 bytes per sector
    boot[0x0D] = 8;
    // 16 sectors make 8,192 bytes, while the bytes A0 0F give cluster 0x0FA0 = 4000, at 16,384,000
    // bytes.
    boot[0x28] = 0x10;  // 16 sectors in all, the table at cluster 4000
    boot[0x30] = static_cast<char>(0xA0);
    boot[0x31] = 0x0F;
    // A negative value is a power of two: 0xF6 is -10, so a record has 2^10 bytes.
    boot[0x40] = static_cast<char>(0xF6);  // 1024-byte records
    expectError("outside.img", boot, "master file table outside the volume");
    // Found by fuzzing: a sector count whose byte size overflows a file
    // offset made the table's position overflow too.
    for (int i = 0x28; i < 0x30; ++i)
        boot[i] = static_cast<char>(0xFF);
    // Adds 2^52 to cluster 4000. Times 4096 that is 2^64 + 16,384,000, which wraps in 64 bits to a
    // position that looks ordinary.
    boot[0x36] = 0x10;
    expectError("huge.img", boot, "invalid volume size");
    for (int i = 0x28; i < 0x38; ++i)
        boot[i] = 0;
    boot[0x30] = static_cast<char>(0xA0);
    boot[0x31] = 0x0F;
    // 0x100000 sectors are 512 MiB, so cluster 4000 lies within the volume. The geometry passes,
    // and the failure comes from reading the first record.
    boot[0x2A] = 0x10;  // a large volume of which the file holds one sector
    expectError("truncated.img", boot, "Could not decode first MFT record!");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace plenova

namespace plenova {
namespace {

TEST(Volume, TruncatedImageEndsInAnErrorAndADumpOfItLeavesNothing) {
    Fixture f = BuildFixture("mixed");
    if (f.folder.empty()) GTEST_SKIP() << f.why;
    const fs::path folder =
        fs::temp_directory_path() / ("plenova-trunc-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string image = (folder / "cut.img").string();
    fs::copy_file(f.folder + "/image.img", image);
    // The cut at 1 MiB keeps the boot sector and the table's start, so the constructor succeeds
    // and the error comes from ProcessMFTRecords.
    fs::resize_file(image, 1 << 20);  // the table starts at 16 KiB and is 3.4 MB long

    auto store = std::make_unique<TNTFS_FILES>(TSourceKind::Volume, BytesToUtf16(image));
    store->ProcessMFTRecords();
    EXPECT_TRUE(store->WasError);
    EXPECT_EQ(store->ErrorMEssage, u"Did not read correct number of bytes");
    EXPECT_NE(store->MFTRoot, nullptr);  // what was read stays

    const std::string target = (folder / "existing.mft").string();
    std::ofstream(target) << "an earlier dump";
    const TDumpResult result = DumpMFTFile({image, target, true, {}, {}});
    EXPECT_FALSE(result.written);
    EXPECT_NE(result.error.find("Could not read the volume"), std::string::npos) << result.error;
    std::ifstream kept(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "an earlier dump");
    // The two entries are cut.img and existing.mft; a leftover temporary would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              2);  // no temporary left
    fs::remove_all(folder);
}

TEST(DumpAction, FileNamesAndRefusals) {
    std::tm start{};
    // tm_year counts from 1900 and tm_mon from 0, so this is January 2024. The seconds stay zero
    // and show as 00.
    start.tm_year = 124;
    start.tm_mon = 0;
    start.tm_mday = 31;
    start.tm_hour = 14;
    start.tm_min = 25;
    EXPECT_EQ(ExpandDumpFileName("mft_%d_%t", start), "mft_20240131_142500.mft");
    EXPECT_EQ(ExpandDumpFileName("/backup/%D-%T.dump", start), "/backup/20240131-142500.dump");

    const TDumpResult notNtfs = DumpMFTFile({"/etc/hostname", "/tmp/never.mft", false, {}, {}});
    EXPECT_FALSE(notNtfs.written);
    EXPECT_EQ(notNtfs.warning, "Please select an NTFS formatted drive.");
    EXPECT_FALSE(fs::exists("/tmp/never.mft"));

    Fixture f = BuildFixture("small-clusters");
    if (f.folder.empty()) GTEST_SKIP() << f.why;
    const std::string target = f.folder + "/declined.mft";
    std::ofstream(target) << "keep me";
    // With the flag false and a target in place the callback decides: false cancels, true lets the
    // dump replace the file.
    const TDumpResult declined =
        DumpMFTFile({f.folder + "/image.img", target, false, [] { return false; }, {}});
    EXPECT_FALSE(declined.written);
    EXPECT_EQ(declined.status, "MFT Dump cancelled...");
    const TDumpResult accepted =
        DumpMFTFile({f.folder + "/image.img", target, false, [] { return true; }, {}});
    EXPECT_TRUE(accepted.written);
    EXPECT_EQ(accepted.information, "MFT data dumped to file " + target);
    EXPECT_GT(fs::file_size(target), 1000u);
    fs::remove(target);
}

TEST(DumpAction, ProgressTextAndThrottle) {
    // A MB is 1,048,576 bytes: 1,294,467,072 gives 1,234.5, and 3,081,748,480 gives 2,938.98,
    // rounded to 2,939.0.
    EXPECT_EQ(DumpProgressText(42, 1294467072, 3081748480),
              "Dumping file 42% (1,234.5/2,939.0 MB)");
    EXPECT_EQ(DumpProgressText(7, 524288, 1048576, '.', ','), "Dumping file 7% (0,5/1,0 MB)");
    // Times are passed in, so the test needs no waiting. The same percentage is shown again once a
    // second has passed: 1,300 - 200 is 1,100 ms.
    TDumpProgressThrottle throttle;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(throttle.ShouldShow(0, t0));
    EXPECT_FALSE(throttle.ShouldShow(0, t0 + std::chrono::milliseconds(100)));
    EXPECT_TRUE(throttle.ShouldShow(1, t0 + std::chrono::milliseconds(200)));     // higher
    EXPECT_TRUE(throttle.ShouldShow(1, t0 + std::chrono::milliseconds(1300)));    // a second on
    EXPECT_TRUE(throttle.ShouldShow(100, t0 + std::chrono::milliseconds(1301)));  // the end
}

}  // namespace
}  // namespace plenova
