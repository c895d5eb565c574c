// Decoding and merging of hand-built FILE records read back from dumps.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/mft_table.h"
#include "engine/name_sort.h"

namespace plenova {
namespace {

using fixtures::DumpTrailer;
using fixtures::MftRecordBuilder;
using testing::ByPath;
using testing::kRoot;
using testing::kSomeFileTime;
using testing::MftTable;

MftRecordBuilder File(uint64_t parent, std::u16string_view name) {
    return std::move(MftRecordBuilder()
                         .StandardInformation(kSomeFileTime, kSomeFileTime, kSomeFileTime, 0x20)
                         .FileName(parent, name));
}

MftRecordBuilder Folder(uint64_t parent, std::u16string_view name) {
    return std::move(File(parent, name).Flags(3));
}

TEST(MftDecode, TreeSizesNamesAndDates) {
    MftTable t;
    t.Set(24, Folder(kRoot, u"docs"));
    t.Set(25, File(24, u"report.pdf").NonResidentData(10000, {{3, 100}}));
    // A DOS short name is never seen; the Win32 name is.
    t.Set(26, File(kRoot, u"tiny.txt").FileName(kRoot, u"TINY~1.TXT", 2).ResidentData(100));
    t.Set(27, File(24, u"empty").ResidentData(0));
    // Sparse: 2 stored clusters of 256; compressed-like: a run without offset.
    t.Set(28, File(kRoot, u"sparse.img").NonResidentData(1 << 20, {{2, 200}, {254, -1}}));
    // Alternate stream: clusters count, the size does not.
    t.Set(29, File(kRoot, u"ads.txt").ResidentData(10).NonResidentData(9000, {{3, 300}}, u"extra"));
    auto store = t.Scan();
    ASSERT_FALSE(store->WasError) << std::string(store->ErrorMEssage.begin(),
                                                 store->ErrorMEssage.end());
    auto byPath = ByPath(*store);

    ASSERT_TRUE(byPath.count(u"E:\\"));  // the root "." is named by the trailer's drive letter
    const TMFT_RECORD* report = byPath.at(u"E:\\docs\\report.pdf");
    EXPECT_EQ(report->FileSize, 10000u);
    EXPECT_EQ(report->AllocSize, 3u * 4096);
    EXPECT_EQ(report->HasFileSizeFlags, 3);
    EXPECT_EQ(report->DOSAttrib, 0x20u);
    EXPECT_NEAR(report->ModifiedDate, EncodeDateTime({2020, 1, 2, 3, 4, 5, 0}), 1e-9);

    const TMFT_RECORD* tiny = byPath.at(u"E:\\tiny.txt");
    EXPECT_EQ(tiny->FileSize, 100u);
    EXPECT_EQ(tiny->AllocSize, 0u);  // resident
    EXPECT_EQ(tiny->HasFileSizeFlags, 3);
    EXPECT_FALSE(byPath.count(u"E:\\TINY~1.TXT"));

    EXPECT_EQ(byPath.at(u"E:\\docs\\empty")->FileSize, 0u);
    const TMFT_RECORD* sparse = byPath.at(u"E:\\sparse.img");
    EXPECT_EQ(sparse->FileSize, 1u << 20);
    EXPECT_EQ(sparse->AllocSize, 2u * 4096);
    const TMFT_RECORD* ads = byPath.at(u"E:\\ads.txt");
    EXPECT_EQ(ads->FileSize, 10u);
    EXPECT_EQ(ads->AllocSize, 3u * 4096);

    store->CalculateDirSizes(true, false, true, false, false);
    const TMFT_RECORD* root = store->MFTRoot;
    EXPECT_EQ(root->Name(), u"E:");
    EXPECT_EQ(byPath.at(u"E:\\docs")->SubFoldersTotSize, 10000u);
    EXPECT_EQ(root->SubFoldersNumFiles(), 6);  // $MFT and five files
}

TEST(MftDecode, HardLinksInOneAndInSeveralFolders) {
    MftTable t;
    t.Set(24, Folder(kRoot, u"a"));
    t.Set(25, Folder(kRoot, u"b"));
    t.Set(26, File(24, u"one.bin")
                  .FileName(25, u"two.bin")
                  .FileName(24, u"three.bin")
                  .FileName(24, u"ONE.BIN")  // same folder, differs only in case: no new record
                  .NonResidentData(5000, {{2, 400}}));
    auto store = t.Scan();
    auto byPath = ByPath(*store);
    const TMFT_RECORD* one = byPath.at(u"E:\\a\\one.bin");
    const TMFT_RECORD* two = byPath.at(u"E:\\b\\two.bin");
    const TMFT_RECORD* three = byPath.at(u"E:\\a\\three.bin");
    EXPECT_EQ(byPath.size(), 7u);  // $MFT, root, a, b and the three names
    EXPECT_FALSE(one->DoNotCountFlag);
    EXPECT_TRUE(two->DoNotCountFlag);
    EXPECT_TRUE(three->DoNotCountFlag);
    for (const TMFT_RECORD* r : {one, two, three}) {
        EXPECT_EQ(r->RecNo, 26u);
        EXPECT_EQ(r->FileSize, 5000u);  // sizes decoded after the names reach every copy
        EXPECT_EQ(r->AllocSize, 8192u);
    }
    EXPECT_EQ(store->FFileList[store->SearchFileRec(26)], one);  // the index keeps the first
    store->CalculateDirSizes(true, false, true, false, false);
    EXPECT_EQ(store->MFTRoot->SubFoldersNumFiles(), 4);
    EXPECT_EQ(store->MFTRoot->SubFoldersTotSize, 65536u + 15000u);
    EXPECT_EQ(store->MFTRoot->SubFoldersTotSizeAlloc, 65536u + 8192u);  // allocated once
}

TEST(MftDecode, FileBeforeItsFolderIsLinkedThroughAPlaceholder) {
    MftTable t;
    t.Set(24, File(30, u"early.txt").ResidentData(7));
    t.Set(25, File(31, u"lost.txt").ResidentData(7));  // 31 never appears
    t.Set(26, Folder(31, u"lostdir"));
    t.Set(27, File(26, u"deeper.txt").ResidentData(7));
    t.Set(30, Folder(kRoot, u"late"));
    auto store = t.Scan();
    auto byPath = ByPath(*store);
    const TMFT_RECORD* early = byPath.at(u"E:\\late\\early.txt");
    const TMFT_RECORD* late = byPath.at(u"E:\\late");
    EXPECT_EQ(early->ParentMFTRec, late);
    EXPECT_EQ(store->FDirList[store->SearchDirRec(30)], late);  // filled in place
    // Under a placeholder that was never filled: removed with its subtree.
    for (const auto& [path, rec] : byPath) {
        EXPECT_EQ(path.find(u"lost"), std::u16string::npos)
            << std::string(path.begin(), path.end());
        EXPECT_EQ(path.find(u"deeper"), std::u16string::npos);
    }
    EXPECT_EQ(byPath.size(), 4u);  // $MFT, root, late, early.txt
}

TEST(MftDecode, ExtensionRecordsBeforeAndAfterTheirBase) {
    MftTable t;
    // Base 40 lists its data in record 35, read before it: deferred, merged after the pass.
    t.Set(35, MftRecordBuilder().Base(40).NonResidentData(20000, {{5, 500}}));
    t.Set(40, File(kRoot, u"spread.dat").AttributeList({{0x10, 40}, {0x30, 40}, {0x80, 35}}));
    // Base 44 lists its named stream in record 45, read after it: added at once.
    t.Set(44, File(kRoot, u"split.dat")
                  .AttributeList({{0x10, 44}, {0x30, 44}, {0x80, 44}, {0x80, 45}})
                  .NonResidentData(4096, {{1, 600}}));
    t.Set(45, MftRecordBuilder().Base(44).NonResidentData(8192, {{2, 700}}, u"side"));
    auto store = t.Scan();
    auto byPath = ByPath(*store);
    const TMFT_RECORD* spread = byPath.at(u"E:\\spread.dat");
    EXPECT_EQ(spread->FileSize, 20000u);
    EXPECT_EQ(spread->AllocSize, 5u * 4096);
    const TMFT_RECORD* split = byPath.at(u"E:\\split.dat");
    EXPECT_EQ(split->FileSize, 4096u);
    EXPECT_EQ(split->AllocSize, 3u * 4096);
    EXPECT_EQ(byPath.size(), 4u);  // extension records are never records of their own
}

TEST(MftDecode, DeepTreesStayAndParentCyclesGo) {
    MftTable t;
    uint64_t parent = kRoot;
    for (uint64_t recno = 100; recno < 400; ++recno) {  // 300 levels below the root
        t.Set(recno, Folder(parent, u"d"));
        parent = recno;
    }
    t.Set(400, File(parent, u"bottom.txt").ResidentData(1));
    t.Set(50, Folder(51, u"cycleA"));
    t.Set(51, Folder(50, u"cycleB"));
    t.Set(52, File(51, u"inCycle").ResidentData(1));
    auto store = t.Scan();
    size_t stored = 0;
    for (const TMFT_RECORD* r : store->FFileList) {
        if (!r) continue;
        ++stored;
        EXPECT_NE(r->Name(), u"cycleA");
        EXPECT_NE(r->Name(), u"inCycle");
    }
    EXPECT_EQ(stored, 2u + 300u + 1u);
    store->CalculateDirSizes(true, false, true, false, false);
    EXPECT_EQ(store->MFTRoot->SubFoldersNumDirs(), 300);
    EXPECT_EQ(store->MFTRoot->SubFoldersNumFiles(), 2);
}

// Records marked bad, and records in use torn by an unfinished write (a
// sector that does not end in the update sequence number), are left out
// and counted; unused ones are skipped silently.
TEST(MftDecode, RecordsNotInUseAndBadSignaturesAreSkipped) {
    MftTable t;
    t.Set(24, File(kRoot, u"deleted.txt").Flags(0).ResidentData(5));
    auto bad = File(kRoot, u"bad.txt").ResidentData(5).Build();
    std::memcpy(bad.data(), "BAAD", 4);
    t.SetRaw(25, bad);
    t.Set(26, File(kRoot, u"ok.txt").ResidentData(5));
    auto torn = File(kRoot, u"torn.txt").ResidentData(5).Build();
    torn[1022] ^= 0xFF;  // the second sector is from an older write
    t.SetRaw(27, torn);
    auto tornUnused = File(kRoot, u"gone.txt").Flags(0).ResidentData(5).Build();
    tornUnused[510] ^= 0xFF;
    t.SetRaw(28, tornUnused);
    const auto store = t.Scan();
    auto byPath = ByPath(*store);
    EXPECT_FALSE(byPath.count(u"E:\\deleted.txt"));
    EXPECT_FALSE(byPath.count(u"E:\\bad.txt"));
    EXPECT_FALSE(byPath.count(u"E:\\torn.txt"));
    EXPECT_TRUE(byPath.count(u"E:\\ok.txt"));
    EXPECT_EQ(store->FDamagedRecords, 2);
}

// Raw attribute bytes: type, length and 16-bit fields at given offsets.
std::vector<uint8_t> RawAttribute(uint32_t type, uint32_t length, size_t size,
                                  std::vector<std::pair<size_t, uint16_t>> fields = {}) {
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    for (auto [offset, value] : fields)
        std::memcpy(bytes.data() + offset, &value, 2);
    return bytes;
}

// Records whose own bytes point outside the record: each is skipped or cut
// short, never read beyond its buffer (the sanitizer build checks the reads).
TEST(MftDecode, CorruptRecordsNeverReadOutsideTheRecord) {
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        bool kept;  // whether the file is still stored
    };
    auto named = [](int i) {
        const std::string name = "c" + std::to_string(i);
        return File(kRoot, std::u16string(name.begin(), name.end()));
    };
    std::vector<Case> cases;
    cases.push_back({"attribute length past the end",
                     named(0).RawAttribute(RawAttribute(0x80, 5000, 0x18)).Build(), true});
    cases.push_back(
        {"attribute length 0", named(1).RawAttribute(RawAttribute(0x80, 0, 0x18)).Build(), true});
    cases.push_back(
        {"value offset outside",
         named(2).RawAttribute(RawAttribute(0x10, 0x48, 0x48, {{0x14, 0xFFF0}})).Build(), false});
    {
        auto a = RawAttribute(0x80, 0x48, 0x48, {{0x20, 0xFF00}});
        a[8] = 1;  // non-resident, its run list far outside: no runs
        cases.push_back({"run list offset outside", named(3).RawAttribute(a).Build(), true});
    }
    {
        // The run list starts 3 bytes before the record's end; its 8-byte
        // length and offset fields would run past it. The first attribute is
        // at 0x38, standard information and the name take 0x60 each.
        const uint16_t runsAt = 1024 - 3 - (0x38 + 0x60 + 0x60);
        auto a = RawAttribute(0x80, 0x48, 0x48, {{0x20, runsAt}});
        a[8] = 1;
        auto record = named(4).RawAttribute(a).Build();
        record[1024 - 3] = 0x88;
        cases.push_back({"run fields past the end", record, false});
    }
    {
        // A file name of 255 units starting 0x60 bytes before the record's end.
        auto filler = RawAttribute(0x40, 0x330, 0x330);
        auto name = RawAttribute(0x30, 0x60, 0x60, {{0x14, 0x18}});
        name[0x18 + 0x40] = 255;
        cases.push_back({"name length past the end",
                         MftRecordBuilder().RawAttribute(filler).RawAttribute(name).Build(),
                         false});
    }
    {
        auto list = RawAttribute(0x20, 0x40, 0x40, {{0x10, 0x20}, {0x14, 0x18}});
        list[0x18] = 0x80;  // an entry of type 0x80 and length 0: ends the list
        cases.push_back(
            {"attribute list entry of length 0", named(6).RawAttribute(list).Build(), true});
    }
    {
        auto r = named(7).ResidentData(3).Build();
        r[4] = 0xF0;  // update sequence array at 0xFFF0
        r[5] = 0xFF;
        cases.push_back({"fixup array outside", r, false});
    }
    {
        auto r = named(8).ResidentData(3).Build();
        r[6] = 0xFF;  // 255 entries: fixing stops at the record's end
        cases.push_back({"fixup count", r, true});
    }

    MftTable t;
    for (size_t i = 0; i < cases.size(); ++i)
        t.SetRaw(24 + i, cases[i].record);
    auto store = t.Scan();
    EXPECT_FALSE(store->WasError);
    auto byPath = ByPath(*store);
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "E:\\c" + std::to_string(i);
        EXPECT_EQ(byPath.count(std::u16string(name.begin(), name.end())), cases[i].kept ? 1u : 0u)
            << cases[i].what;
    }
}

}  // namespace
}  // namespace plenova
