// The JSON export for ncdu and gdu: names as their bytes in valid JSON, the
// items' own sizes and marks, the filters and the depth limit, and what it
// writes read back into the same tree, however deep.
#include <gtest/gtest.h>

#include <map>

#include "engine/file_name_encoding.h"
#include "engine/name_sort.h"
#include "engine/owner_ids.h"
#include "engine/store_builder.h"
#include "filter/filter_parse.h"
#include "resultfile/ncdu_export.h"
#include "resultfile/result_fixture.h"

namespace plenova {
namespace {

using testing::ImportFile;
using testing::ReadBytes;
using testing::StoreBuilder;
using testing::TempFolder;

// Fills in the folder sums and the name order that a scan would leave behind. The tests call it
// before the store goes into a TLoaded, since loading takes the child lists.
void Finish(TNTFS_FILES& store) {
    store.CalculateDirSizes(true, false, true, false, false);
    int32_t index = 1;
    SetNameSortIndex(store.MFTRoot, index);
}

// A store loaded into a tree as a scan loads it. Loading takes the records'
// child lists: one tree per set of stores.
struct TLoaded {
    // Moving the pointer leaves the store where it is, so record pointers a test took earlier stay
    // usable as long as this object lives.
    explicit TLoaded(std::unique_ptr<TNTFS_FILES> store) {
        stores.push_back(std::move(store));
        tree.LoadTree(stores);
    }
    // Declared before the tree, so it is destroyed after it: the tree never outlives the records
    // it was loaded from.
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;
};

// Version and timestamp are fixed, so the header can be compared as text. Without filters the
// pointer stays null and nothing is held back.
std::string Export(const TFolderTree& tree, const std::string& path,
                   const TExportSettings& settings = {}, const TExportFilters* filters = nullptr) {
    TExportContext context;
    context.settings = settings;
    context.filters = filters;
    ExportNcduJson(BytesToUtf16(path), tree, context, {"9.9", 1234});
    return ReadBytes(path);
}

// Paths below the root with their size, allocation and marks.
std::map<std::string, std::string> Items(const TNTFS_FILES& store) {
    std::map<std::string, std::string> items;
    for (const PMFT_RECORD r : store.FFileList) {
        // Leaves out empty slots and the root, which has no parent.
        if (!r || !r->ParentMFTRec) continue;
        std::string path = Utf16ToBytes(store.GetRecordPath(r));
        // Cuts the root's name off the front, so "/srv/data/docs" becomes "/docs" and trees with
        // different roots can be compared.
        path.erase(0, Utf16ToBytes(store.MFTRoot->Name()).size());
        // Gives, for example, "0/0 folder mode 16872 owner 1000 group 0" for docs below. Owner and
        // group are tested for presence and not for value, so the id 0 still shows. Dates and link
        // numbers are not part of the text, so a comparison of two maps says nothing about them.
        items[path] =
            std::to_string(r->FileSize) + "/" + std::to_string(r->AllocSize) +
            (r->IsFolder() ? " folder" : "") + (r->DoNotCountFlag ? " uncounted" : "") +
            ((r->FileFlags & kFileFlagUnreadable) ? " unreadable" : "") +
            ((r->FileFlags & kFileFlagNotRegular) ? " special" : "") +
            ((r->DOSAttrib & 0x400) ? " symlink" : "") +
            (r->Mode ? " mode " + std::to_string(r->Mode) : "") +
            (OwnerIdAt(r->OwnerIndex) ? " owner " + std::to_string(*OwnerIdAt(r->OwnerIndex))
                                      : "") +
            (OwnerIdAt(r->GroupIndex) ? " group " + std::to_string(*OwnerIdAt(r->GroupIndex)) : "");
    }
    return items;
}

TEST(NcduExport, JsonStringsKeepEveryByte) {
    // Quotes, backslashes and control characters below 0x20 are escaped; the slash, 0x7F and bytes
    // that are not valid UTF-8 pass through unchanged.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain.txt", "\"plain.txt\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\n\r\t\b\f\x01\x1f\x7f", "\"\\n\\r\\t\\b\\f\\u0001\\u001f\x7f\""},
        {"caf\xC3\xA9 \xff\xfe", "\"caf\xC3\xA9 \xff\xfe\""},
    };
    for (const auto& [bytes, json] : cases) {
        std::string out;
        AppendJsonString(out, bytes);
        EXPECT_EQ(out, json);
    }
    // Only the last extension counts, in any case of letters.
    EXPECT_TRUE(IsNcduExportName(u"/tmp/x.JSON"));
    EXPECT_FALSE(IsNcduExportName(u"/tmp/x.json.csv"));
}

TEST(NcduExport, WritesTheItemsAndReadsBackTheSameTree) {
    StoreBuilder b(u"/srv/data");
    PMFT_RECORD root = b.Folder(nullptr, u"/srv/data");
    root->ModifiedDate = UnixTimeToDateTime(1700000000);
    PMFT_RECORD docs = b.Folder(root, u"docs");
    docs->Mode = 040750;
    docs->OwnerIndex = OwnerIndexOf(1000);
    docs->GroupIndex = OwnerIndexOf(0);
    b.Folder(root, u"locked")->FileFlags |= kFileFlagUnreadable;
    b.Folder(docs, u"empty");
    PMFT_RECORD a = b.File(docs, u"a.txt", 10, 4096);
    a->ModifiedDate = UnixTimeToDateTime(1600000000);
    PMFT_RECORD link = b.File(root, u"a-link", 10, 4096);
    link->DoNotCountFlag = true;
    // Device, inode and link count, stored under the record number. Both names get the same entry,
    // which is how the export knows they are one file; a-link is also marked uncounted, so its
    // 4096 bytes are not added twice.
    b.store->FLinkedFiles[a->RecNo] = {2049, 77, 2};
    b.store->FLinkedFiles[link->RecNo] = {2049, 77, 2};
    PMFT_RECORD symlink = b.File(root, u"symlink", 6);
    symlink->DOSAttrib = 0x400;
    symlink->Mode = 0120777;  // a walk's link: written as a link without one too
    b.File(root, u"fifo", 0)->FileFlags |= kFileFlagNotRegular;
    b.File(root, u"old", 1)->ModifiedDate = UnixTimeToDateTime(-100);  // ncdu refuses it
    b.File(root, BytesToUtf16("odd \"\\\n\x01\xff.bin"), 1, 512);
    Finish(*b.store);
    // Taken before the store is moved into the loaded tree below.
    const auto written = Items(*b.store);

    TempFolder dir;
    const TLoaded loaded(std::move(b.store));
    const TFolderTree& tree = loaded.tree;
    const std::string json = Export(tree, dir.File("scan.json"));
    // rfind with position 0 matches only at the start, so this compares the head of the file. The
    // device 2049 stands once at the root and is not repeated in a.txt's entry.
    EXPECT_EQ(json.rfind("[1,2,{\"progname\":\"plenova\",\"progver\":\"9.9\",\"timestamp\":1234},\n"
                         "[{\"name\":\"/srv/data\",\"dev\":2049,\"mtime\":1700000000}",
                         0),
              0u)
        << json;
    EXPECT_NE(json.find("{\"name\":\"a.txt\",\"asize\":10,\"dsize\":4096,\"mtime\":1600000000,"
                        "\"ino\":77,\"hlnkc\":true,\"nlink\":2}"),
              std::string::npos);
    // A folder is an array whose first element describes the folder itself; with nothing in it,
    // the array closes at once.
    EXPECT_NE(json.find("[{\"name\":\"locked\",\"read_error\":true}]"), std::string::npos);
    // JSON has no octal numbers: 040750 is written as 16872, and the symlink's 0120777 as 41471.
    EXPECT_NE(json.find("[{\"name\":\"docs\",\"mode\":16872,\"uid\":1000,\"gid\":0}"),
              std::string::npos);
    // No dsize appears because the allocation is zero, and no mtime because no date was set.
    EXPECT_NE(json.find("{\"name\":\"symlink\",\"asize\":6,\"notreg\":true,\"mode\":41471}"),
              std::string::npos);
    EXPECT_NE(json.find("{\"name\":\"odd \\\"\\\\\\n\\u0001\xff.bin\""), std::string::npos);
    EXPECT_NE(json.find("{\"name\":\"old\",\"asize\":1}"), std::string::npos);

    const auto back = ImportFile(dir.File("scan.json"));
    ASSERT_FALSE(back->WasError) << Utf16ToBytes(back->ErrorMEssage);
    EXPECT_EQ(back->MFTRoot->Name(), u"/srv/data");
    // The date of "old" is lost on the way, which does not show here because Items() leaves dates
    // out.
    EXPECT_EQ(Items(*back), written);
    EXPECT_EQ(back->MFTRoot->SubFoldersTotSizeAlloc,
              loaded.stores[0]->MFTRoot->SubFoldersTotSizeAlloc);
}

// Stores read through an MFT or from result files name further names of a
// file by the number they share.
TEST(NcduExport, SharedRecordNumbersBecomeInodes) {
    StoreBuilder b(u"C:");
    PMFT_RECORD root = b.Folder(nullptr, u"C:");
    PMFT_RECORD first = b.File(root, u"one.dat", 100, 4096);
    PMFT_RECORD second = b.File(b.Folder(root, u"Users"), u"two.dat", 100, 4096);
    // No FLinkedFiles entry is made in this test: the shared record number alone makes these two
    // names one file, and the second is marked uncounted.
    second->RecNo = first->RecNo;
    second->DoNotCountFlag = true;
    b.store->FPathSeparator = u'\\';
    Finish(*b.store);
    TempFolder dir;
    const TLoaded loaded(std::move(b.store));
    const TFolderTree& tree = loaded.tree;
    const std::string json = Export(tree, dir.File("c.json"));
    EXPECT_NE(json.find("\n[{\"name\":\"C:\"}"), std::string::npos);  // no "\\": readers add "/"
    // The record number serves as inode, and the link count of 2 comes from the two names found in
    // the store.
    const std::string ino =
        "\"ino\":" + std::to_string(first->RecNo) + ",\"hlnkc\":true,\"nlink\":2";
    EXPECT_NE(json.find("{\"name\":\"one.dat\",\"asize\":100,\"dsize\":4096," + ino),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"name\":\"two.dat\",\"asize\":100,\"dsize\":4096," + ino),
              std::string::npos);
    const auto back = ImportFile(dir.File("c.json"));
    // Adding both names would give 8192; the hard link marks let the import count the file once.
    EXPECT_EQ(back->MFTRoot->SubFoldersTotSizeAlloc, 4096u);
}

TEST(NcduExport, FiltersKeepTheFoldersAboveWhatTheyWriteAndDepthStopsDescent) {
    StoreBuilder b(u"/r");
    PMFT_RECORD root = b.Folder(nullptr, u"/r");
    PMFT_RECORD a = b.Folder(root, u"a");
    b.File(b.Folder(a, u"deep"), u"keep.txt", 5);
    b.File(a, u"drop.bin", 7);
    b.File(b.Folder(root, u"nothing"), u"other.bin", 9);
    b.File(root, u"top.txt", 3);
    Finish(*b.store);
    TempFolder dir;
    const TLoaded loaded(std::move(b.store));
    const TFolderTree& tree = loaded.tree;

    TExportFilters filters;
    // Matches keep.txt and top.txt. The folders a and deep are written because keep.txt lies below
    // them, while "nothing" holds no match and is left out with its file.
    ParseFilter(u"*.txt", filters.include, filters.fullpath);
    Export(tree, dir.File("f.json"), {}, &filters);
    std::map<std::string, std::string> expected = {{"/a", "0/0 folder"},
                                                   {"/a/deep", "0/0 folder"},
                                                   {"/a/deep/keep.txt", "5/0"},
                                                   {"/top.txt", "3/0"}};
    EXPECT_EQ(Items(*ImportFile(dir.File("f.json"))), expected);

    // Three items come back although exportlimit is 1, so only the depth has an effect: a and
    // "nothing" are written at level 1, but not what they hold. No filters are passed, so
    // "nothing" is back.
    Export(tree, dir.File("d.json"), {.exportmaxdepth = 1, .exportlimit = 1});  // no limit
    expected = {{"/a", "0/0 folder"}, {"/nothing", "0/0 folder"}, {"/top.txt", "3/0"}};
    EXPECT_EQ(Items(*ImportFile(dir.File("d.json"))), expected);
}

TEST(NcduExport, AHundredThousandLevelChainRoundTrips) {
    // Code that called itself once for each level could run out of stack at this depth, whether it
    // writes, reads or sums the tree. Items() would not do for the comparison: at two bytes a
    // level, its paths would add up to about 10 GB.
    constexpr int kDepth = 100000;
    StoreBuilder b(u"/chain");
    PMFT_RECORD folder = b.Folder(nullptr, u"/chain");
    for (int i = 0; i < kDepth; ++i)
        folder = b.Folder(folder, u"d");
    b.File(folder, u"bottom.txt", 42, 4096);
    Finish(*b.store);
    TempFolder dir;
    const TLoaded loaded(std::move(b.store));
    const TFolderTree& tree = loaded.tree;
    Export(tree, dir.File("chain.json"));
    const auto back = ImportFile(dir.File("chain.json"));
    ASSERT_FALSE(back->WasError) << Utf16ToBytes(back->ErrorMEssage);
    // The root is not counted among its own subfolders, so the number is exactly kDepth.
    EXPECT_EQ(back->MFTRoot->SubFoldersNumDirs(), kDepth);
    EXPECT_EQ(back->MFTRoot->SubFoldersTotSizeAlloc, 4096u);
    // The file lies at the end of the chain and is the last record read.
    const TMFT_RECORD* bottom = back->FFileList.back();
    EXPECT_EQ(bottom->Name(), u"bottom.txt");
    int depth = 0;
    // Stops at the root, the one record without a parent, so only the folders named d are counted.
    for (const TMFT_RECORD* r = bottom->ParentMFTRec; r->ParentMFTRec; r = r->ParentMFTRec)
        ++depth;
    EXPECT_EQ(depth, kDepth);
}

}  // namespace
}  // namespace plenova
