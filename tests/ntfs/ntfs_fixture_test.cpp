// Dumps of real NTFS volumes, in all three trailer forms, against what The
// Sleuth Kit's fls reports for the same volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <sys/wait.h>

#include "engine/file_name_encoding.h"
#include "engine/ntfs_files.h"
#include "ntfs/fixture.h"

namespace plenova {
namespace {

using testing::BuildFixture;
using testing::Fixture;

// What fls lists for in-use names: path -> (is folder, size). Deleted names,
// TSK's virtual $OrphanFiles folder and named streams ("file:stream") are
// left out: the store holds neither deleted records nor streams as records.
struct OracleEntry {
    bool folder;
    uint64_t size;
};
std::map<std::string, OracleEntry> ReadFls(const std::string& folder,
                                           std::set<std::string>& withStreams) {
    std::map<std::string, OracleEntry> entries;
    std::ifstream in(folder + "/fls.txt");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 7 || fields[0].find('*') != std::string::npos) continue;
        const std::string& path = fields[1];
        if (path.rfind("$OrphanFiles", 0) == 0) continue;
        if (const auto colon = path.find(':'); colon != std::string::npos) {
            withStreams.insert(path.substr(0, colon));
            continue;
        }
        entries[path] = {fields[0][0] == 'd', std::stoull(fields[6])};
    }
    return entries;
}

// The store's records by the path fls would give them: relative to the root,
// with "/" between names.
std::multimap<std::string, const TMFT_RECORD*> StoredByPath(const TNTFS_FILES& store) {
    std::multimap<std::string, const TMFT_RECORD*> out;
    for (const TMFT_RECORD* r : store.FFileList)
        if (r && r != store.MFTRoot) out.emplace(testing::PathBelowRoot(store, r), r);
    return out;
}

std::unique_ptr<TNTFS_FILES> Scan(const std::string& dump) {
    auto store = std::make_unique<TNTFS_FILES>(TSourceKind::DumpFile, BytesToUtf16(dump));
    store->ProcessMFTRecords();
    EXPECT_FALSE(store->WasError) << Utf16ToBytes(store->ErrorMEssage);
    store->CalculateDirSizes(true, false, true, false, false);
    return store;
}

class NtfsFixture : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        fixture = BuildFixture("mixed");
        if (fixture.folder.empty()) GTEST_SKIP() << fixture.why;
    }
    Fixture fixture;
};

// Every in-use name fls reports is stored with its size, and nothing else is
// stored but files that fls lists only through their named streams ($Secure,
// the $Extend files).
TEST_P(NtfsFixture, StoreAgreesWithTheSleuthKit) {
    auto store = Scan(fixture.folder + "/" + GetParam());
    std::set<std::string> withStreams;
    const auto oracle = ReadFls(fixture.folder, withStreams);
    const auto stored = StoredByPath(*store);
    for (const auto& [path, entry] : oracle) {
        const auto range = stored.equal_range(path);
        ASSERT_EQ(std::distance(range.first, range.second), 1) << path;
        const TMFT_RECORD* rec = range.first->second;
        EXPECT_EQ(rec->IsFolder(), entry.folder) << path;
        if (!entry.folder) {
            EXPECT_EQ(rec->FileSize, entry.size) << path;
        }
    }
    // fls stops descending 128 levels below the root; the deep tree goes on
    // to 300 levels, which the store keeps (checked in the next test).
    auto belowFlsDepth = [](const std::string& path) {
        return std::count(path.begin(), path.end(), '/') >= 128;
    };
    for (const auto& [path, rec] : stored) {
        if (!oracle.count(path) && !belowFlsDepth(path)) {
            EXPECT_TRUE(withStreams.count(path)) << "only in the store: " << path;
        }
    }
    EXPECT_GT(stored.size(), 3300u);  // the wide and the deep folder alone hold 3,301
}

TEST_P(NtfsFixture, AllocatedSizesAndHardLinks) {
    auto store = Scan(fixture.folder + "/" + GetParam());
    const auto stored = StoredByPath(*store);
    auto one = [&](const std::string& path) {
        EXPECT_EQ(stored.count(path), 1u) << path;
        return stored.find(path)->second;
    };
    EXPECT_EQ(one("tiny/one.txt")->AllocSize, 0u);  // resident
    EXPECT_EQ(one("tiny/one.txt")->HasFileSizeFlags, 3);
    EXPECT_EQ(one("tiny/empty.txt")->FileSize, 0u);
    const TMFT_RECORD* sparse = one("sparse/holes.img");
    EXPECT_LT(sparse->AllocSize, sparse->FileSize / 100);
    const TMFT_RECORD* packed = one("packed/text.log");
    EXPECT_LT(packed->AllocSize, packed->FileSize / 2);
    const TMFT_RECORD* host = one("streams/host.txt");
    EXPECT_EQ(host->FileSize, 100u);
    EXPECT_EQ(host->AllocSize, 13u * 4096);  // the 50,000-byte stream's clusters
    EXPECT_EQ(one("docs/reports/2024/q1.pdf")->AllocSize, 37u * 4096);

    // One counted record per file, however many names it has.
    auto countedNames = [&](const std::string& prefix, size_t expectedNames) {
        size_t names = 0, counted = 0;
        for (const auto& [path, rec] : stored)
            if (path.rfind(prefix, 0) == 0 || path == "docs/elsewhere.dat") {
                if (prefix != "links/" && path == "docs/elsewhere.dat") continue;
                ++names;
                counted += !rec->DoNotCountFlag;
            }
        EXPECT_EQ(names, expectedNames) << prefix;
        EXPECT_EQ(counted, 1u) << prefix;
    };
    countedNames("links/", 3);
    countedNames("spill/many-names.dat", 41);
    const TMFT_RECORD* spill = one("spill");
    EXPECT_EQ(spill->SubFoldersNumFiles(), 41);
    EXPECT_EQ(spill->SubFoldersTotSize, 41u * 30000);
    EXPECT_EQ(spill->SubFoldersTotSizeAlloc, 8u * 4096);  // allocated once

    EXPECT_EQ(one("late/early.txt")->ParentMFTRec, one("late"));
    EXPECT_EQ(stored.count("trash/gone.txt"), 0u);
    EXPECT_EQ(one("wide")->ThisFolderNumFiles(), 3000);
    std::string deep = "deep";
    for (int i = 0; i < 300; ++i)
        deep += "/d";
    EXPECT_EQ(one(deep + "/bottom.txt")->FileSize, 7u);  // 300 levels down, still there
}

INSTANTIATE_TEST_SUITE_P(TrailerForms, NtfsFixture,
                         ::testing::Values("dump-voldata2.mft", "dump-voldata.mft",
                                           "dump-bare.mft"));

TEST(NtfsFixtureRoot, DriveLetterComesFromTheTrailer) {
    Fixture f = BuildFixture("mixed");
    if (f.folder.empty()) GTEST_SKIP() << f.why;
    EXPECT_EQ(Scan(f.folder + "/dump-voldata2.mft")->MFTRoot->Name(), u"F:");
    EXPECT_EQ(Scan(f.folder + "/dump-voldata.mft")->MFTRoot->Name(), u"C:");
    EXPECT_EQ(Scan(f.folder + "/dump-bare.mft")->MFTRoot->Name(), u"C:");
}

TEST(NtfsFixtureScale, BareDumpOfLargeClustersIsRescaled) {
    Fixture f = BuildFixture("large-clusters");
    if (f.folder.empty()) GTEST_SKIP() << f.why;
    auto withGeometry = Scan(f.folder + "/dump-voldata2.mft");
    auto bare = Scan(f.folder + "/dump-bare.mft");
    const auto a = StoredByPath(*withGeometry);
    const auto b = StoredByPath(*bare);
    EXPECT_EQ(a.find("data/a.bin")->second->AllocSize, 4u * 65536);
    EXPECT_EQ(b.find("data/a.bin")->second->AllocSize, 4u * 65536);
    EXPECT_EQ(bare->MFTRoot->SubFoldersTotSizeAlloc, withGeometry->MFTRoot->SubFoldersTotSizeAlloc);
}

}  // namespace
}  // namespace plenova
