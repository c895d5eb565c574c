// JSON exports of ncdu and gdu read as a source: the records a walk of the
// same tree would make, names kept as bytes, and clean failures with the
// byte offset for files that are not valid exports.
#include <zlib.h>

#include <gtest/gtest.h>

#include <map>

#include "engine/file_name_encoding.h"
#include "engine/owner_ids.h"
#include "resultfile/result_fixture.h"

namespace plenova {
namespace {

using testing::ImportFile;
using testing::TempFolder;
using testing::WriteBytes;

std::map<std::string, const TMFT_RECORD*> ByName(const TNTFS_FILES& store) {
    std::map<std::string, const TMFT_RECORD*> names;
    for (const PMFT_RECORD r : store.FFileList)
        if (r) names[Utf16ToBytes(r->Name())] = r;
    return names;
}

void WriteGzip(const std::string& path, std::string_view bytes) {
    gzFile out = ::gzopen(path.c_str(), "wb");
    ::gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    ::gzclose(out);
}

// What ncdu -e and gdu write, with what later versions may add: unknown
// keys holding nested values, a metadata object with more in it.
const std::string kExport =
    "[1,0,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1,"
    "\"extra\":{\"a\":[1,-2.5e3,{\"b\":null,\"c\":[]}],\"d\":{}}},\n"
    "[{\"name\":\"/srv/data/\",\"asize\":4096,\"dsize\":4096,\"dev\":2049,\"mtime\":1700000000},\n"
    "{\"name\":\"a.txt\",\"asize\":10,\"dsize\":4096,\"ino\":7,\"nlink\":2,\"mtime\":-5,"
    "\"uid\":1000,\"gid\":100,\"mode\":33188},\n"
    "[{\"name\":\"sub\",\"asize\":4096,\"dsize\":4096,\"unknown\":[[],{\"x\":true}]},\n"
    "{\"name\":\"a-link\",\"asize\":10,\"dsize\":4096,\"ino\":7,\"hlnkc\":true},\n"
    "{\"name\":\"same-inode-other-device\",\"asize\":3,\"dsize\":4096,\"dev\":99,\"ino\":7,"
    "\"hlnkc\":true}],\n"
    "[{\"name\":\"locked\",\"asize\":4096,\"read_error\":true}],\n"
    "{\"name\":\"proc\",\"excluded\":\"kernfs\"},\n"
    "{\"name\":\"skip.tmp\",\"asize\":5,\"excluded\":\"pattern\"},\n"
    "{\"name\":\"link\",\"asize\":6,\"notreg\":true,\"mode\":41471},\n"
    "{\"name\":\"fifo\",\"notreg\":true},\n"
    "{\"name\":\".hidden\",\"asize\":300,\"dsize\":0,\"ino\":18446744073709551615},\n"
    "{\"name\":\"esc\\u00e9\\ud83d\\ude00\\ud800x\\n\\\"\\\\\\/\", \"asize\" : 1 },\n"
    "{\"name\":\"raw\xff\xfe\",\"asize\":1}\n"
    "]]\n";

TEST(NcduImport, BuildsTheTreeAWalkWould) {
    TempFolder dir;
    WriteBytes(dir.File("scan"), kExport);  // recognised by content, any name
    WriteGzip(dir.File("scan.gz"), kExport);
    for (const char* name : {"scan", "scan.gz"}) {
        SCOPED_TRACE(name);
        const auto store = ImportFile(dir.File(name));
        ASSERT_FALSE(store->WasError) << Utf16ToBytes(store->ErrorMEssage);
        EXPECT_TRUE(store->WasNcduFile);
        EXPECT_FALSE(store->WasCSVFile);
        EXPECT_EQ(store->FPathSeparator, u'/');
        const TMFT_RECORD& root = *store->MFTRoot;
        EXPECT_EQ(root.Name(), u"/srv/data");
        EXPECT_EQ(root.ModifiedDate, UnixTimeToDateTime(1700000000));
        // Folders' own sizes are not counted; a further name of inode 7 on
        // device 2049 counts its size only.
        EXPECT_EQ(root.SubFoldersTotSize, 10u + 10 + 3 + 5 + 6 + 300 + 1 + 1);
        EXPECT_EQ(root.SubFoldersTotSizeAlloc, 4096u + 4096);
        EXPECT_EQ(root.SubFoldersNumFiles(), 9);
        EXPECT_EQ(root.SubFoldersNumDirs(), 3);
        EXPECT_EQ(store->FUnreadableFolders, 1);

        const auto r = ByName(*store);
        ASSERT_EQ(r.size(), 13u);
        EXPECT_FALSE(r.at("a.txt")->DoNotCountFlag);
        EXPECT_TRUE(r.at("a-link")->DoNotCountFlag);
        EXPECT_FALSE(r.at("same-inode-other-device")->DoNotCountFlag);
        EXPECT_EQ(r.at("a.txt")->ModifiedDate, UnixTimeToDateTime(-5));
        EXPECT_EQ(r.at("sub")->ModifiedDate, 0.0);  // no mtime: no date
        EXPECT_EQ(store->FLinkedFiles.at(r.at("a.txt")->RecNo).links, 2u);
        EXPECT_EQ(store->FLinkedFiles.at(r.at("a-link")->RecNo).device, 2049u);
        EXPECT_EQ(store->FLinkedFiles.size(), 3u);
        EXPECT_TRUE(r.at("locked")->IsFolder());
        EXPECT_TRUE(r.at("locked")->FileFlags & kFileFlagUnreadable);
        EXPECT_TRUE(r.at("proc")->IsFolder());  // a mount point it did not enter
        EXPECT_FALSE(r.at("skip.tmp")->IsFolder());
        EXPECT_EQ(r.at("skip.tmp")->FileSize, 5u);
        EXPECT_EQ(r.at("link")->DOSAttrib & 0x400, 0x400u);
        // Owner, group and mode as ncdu -e writes them; none where not written.
        EXPECT_EQ(r.at("a.txt")->Mode, 0100644);
        EXPECT_EQ(OwnerIdAt(r.at("a.txt")->OwnerIndex), std::optional<uint32_t>(1000));
        EXPECT_EQ(OwnerIdAt(r.at("a.txt")->GroupIndex), std::optional<uint32_t>(100));
        EXPECT_EQ(r.at("link")->Mode, 0120777);
        EXPECT_EQ(r.at("sub")->Mode, 0);
        EXPECT_EQ(r.at("sub")->OwnerIndex, kNoOwnerIndex);
        EXPECT_FALSE(r.at("link")->FileFlags & kFileFlagNotRegular);
        EXPECT_TRUE(r.at("fifo")->FileFlags & kFileFlagNotRegular);
        EXPECT_EQ(r.at(".hidden")->DOSAttrib, 0x2u | 0x200u);  // hidden, sparse
        // Escapes decoded (a pair into one character, a lone surrogate kept
        // as its three bytes), raw bytes kept as they are.
        EXPECT_TRUE(r.contains("esc\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80x\n\"\\/"));
        EXPECT_TRUE(r.contains("raw\xff\xfe"));
    }
}

TEST(NcduImport, BadFilesFailWithTheirOffset) {
    const std::string head = "[1,2,{},\n[{\"name\":\"/r\"}";
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
        std::string marker;  // the offset is where this starts; empty: the end of the file
    };
    const Case cases[] = {
        {"empty", "", "the file is empty at byte 0", "-"},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         "does not start with", "-"},
        {"major version", "[2,0,{},[{\"name\":\"/r\"}]]", "format version 2 (version 1 is read)",
         "2,0"},
        {"unterminated string", head + ",{\"name\":\"abc", "unterminated string", "\"abc"},
        {"number beyond 64 bits", head + ",{\"name\":\"a\",\"asize\":18446744073709551616}]]",
         "number beyond 64 bits", "18446744073709551616"},
        {"never closes", head + ",[{\"name\":\"d\"},[{\"name\":\"e\"}",
         "the file ends inside 3 open folders", ""},
        {"truncated", head + ",{\"name\":\"a\",\"asize\":", "expected a number", ""},
        {"control character", head + ",{\"name\":\"a\x01\"}]]", "control character", "\x01"},
        {"no name", head + ",{\"asize\":1}]]", "an item without a name", "{\"asize"},
        {"missing comma", head + " {\"name\":\"a\"}]]", "expected \",\" or \"]\"", "{\"name\":\"a"},
        {"text after the end", head + "]] x", "more text after the end", "x"},
        {"fraction", head + ",{\"name\":\"a\",\"asize\":1.5}]]", "expected a whole number", ".5"},
        // Longer than a path can be: refused before it is held.
        {"name too long", head + ",{\"name\":\"" + std::string(4097, 'n') + "\"}]]",
         "name too long", "\"nnn"},
        {"key too long", head + ",{\"" + std::string(4097, 'k') + "\":1,\"name\":\"a\"}]]",
         "key too long", "\"kkk"},
        {"unknown value nested too deeply",
         head + ",{\"name\":\"a\",\"x\":" + std::string(1025, '[') + "X",
         "a value nested too deeply", "X"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("bad.json");
        WriteBytes(path, c.bytes);
        const auto store = ImportFile(path);
        ASSERT_TRUE(store->WasError);
        const std::string error = Utf16ToBytes(store->ErrorMEssage);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        const size_t offset = c.marker == "-"    ? 0
                              : c.marker.empty() ? c.bytes.size()
                                                 : c.bytes.find(c.marker);
        EXPECT_NE(error.find("at byte " + std::to_string(offset)), std::string::npos) << error;
    }
    // A name of 32 MiB in 32 KiB of gzip fails where it starts, without
    // being read whole.
    {
        std::string bomb = head + ",{\"name\":\"";
        const size_t start = bomb.size() - 1;
        bomb.append(size_t{32} << 20, 'a');
        WriteGzip(dir.File("bomb.json.gz"), bomb + "\"}]]");
        bomb = {};
        const auto store = ImportFile(dir.File("bomb.json.gz"));
        ASSERT_TRUE(store->WasError);
        EXPECT_NE(Utf16ToBytes(store->ErrorMEssage)
                      .find("name too long at byte " + std::to_string(start)),
                  std::string::npos)
            << Utf16ToBytes(store->ErrorMEssage);
    }
    // Compressed data cut off is damaged, not a short export.
    WriteGzip(dir.File("whole.gz"), kExport);
    const std::string gz = testing::ReadBytes(dir.File("whole.gz"));
    WriteBytes(dir.File("cut.json"), gz.substr(0, gz.size() / 2));
    const auto cut = ImportFile(dir.File("cut.json"));
    EXPECT_TRUE(cut->WasError);
    EXPECT_NE(Utf16ToBytes(cut->ErrorMEssage).find("gzip"), std::string::npos);
}

// Files count apart unless device and inode both match; these two pairs
// would meet under a hash of the pair.
TEST(NcduImport, LinkedFilesOfDifferentInodesCountApart) {
    TempFolder dir;
    WriteBytes(dir.File("links.json"),
               "[1,2,{},[{\"name\":\"/r\"},"
               "{\"name\":\"a\",\"dsize\":4096,\"dev\":1,\"ino\":5,\"nlink\":2},"
               "{\"name\":\"b\",\"dsize\":4096,\"dev\":2,\"ino\":11698534113733411898,"
               "\"nlink\":2}]]");
    const auto store = ImportFile(dir.File("links.json"));
    ASSERT_FALSE(store->WasError) << Utf16ToBytes(store->ErrorMEssage);
    EXPECT_EQ(store->MFTRoot->SubFoldersTotSizeAlloc, 8192u);
}

// Keys and numbers are read in place while they lie whole in the reader's
// 1 MiB buffer, and the careful way when they meet its end: an item moved
// across that end one byte at a time reads the same at every position, with
// a whole buffer's worth after it (so the next read overwrites all of the
// last).
TEST(NcduImport, ItemsAcrossTheReadBufferEdgeReadTheSame) {
    const std::string item =
        "{\"name\":\"f\",\"asize\":1234567890123456789,\"dsize\":0,"
        "\"mtime\":-1700000000,\"ino\":9223372036854775807}";
    const std::string head = "[1,2,{},[{\"name\":\"/r\"},";
    constexpr size_t kBuffer = size_t{1} << 20;
    TempFolder dir;
    WriteBytes(dir.File("plain.json"), head + item + "]]");
    const auto plain = ImportFile(dir.File("plain.json"));
    ASSERT_FALSE(plain->WasError);
    const TDateTime date = ByName(*plain).at("f")->ModifiedDate;
    for (size_t shift = 0; shift <= item.size(); ++shift) {
        SCOPED_TRACE(shift);
        const size_t pad = kBuffer - head.size() - item.size() + shift;
        WriteBytes(dir.File("edge.json"),
                   head + std::string(pad, ' ') + item + std::string(kBuffer, ' ') + "]]");
        const auto store = ImportFile(dir.File("edge.json"));
        ASSERT_FALSE(store->WasError) << Utf16ToBytes(store->ErrorMEssage);
        const auto r = ByName(*store);
        ASSERT_TRUE(r.contains("f"));
        EXPECT_EQ(r.at("f")->FileSize, 1234567890123456789u);
        EXPECT_EQ(r.at("f")->ModifiedDate, date);
        EXPECT_EQ(store->MFTRoot->SubFoldersTotSize, 1234567890123456789u);
    }
}

TEST(NcduImport, CancellingStopsTheRead) {
    std::string json = "[1,2,{},[{\"name\":\"/r\"}";
    for (int i = 0; i < 50000; ++i)
        json += ",{\"name\":\"f" + std::to_string(i) + "\",\"asize\":1}";
    json += "]]";
    TempFolder dir;
    WriteBytes(dir.File("many.json"), json);
    TNTFS_FILES store(TSourceKind::Slow, BytesToUtf16(dir.File("many.json")));
    store.CancelProcess();
    store.ProcessMFTRecords();
    EXPECT_FALSE(store.WasError);
    EXPECT_LT(store.FFileList.size(), 50001u);
}

}  // namespace
}  // namespace plenova
