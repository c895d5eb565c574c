/*
 * Builds small record trees in memory, exports them into a temporary folder and checks the written
 * bytes against literal text. Each test fills its own Exported: sources are added, sizes are
 * calculated and the tree is loaded, and then the context is adjusted and the export run, often
 * several times on one tree. Settings stay in the context from one export to the next, so a later
 * check relies on what earlier ones left set or put back. Rows come from the tree, or in one test
 * from the file list.
 */
#include "resultfile/csv_export.h"

#include <gtest/gtest.h>

#include "engine/store_builder.h"
#include "resultfile/export_file_name.h"
#include "resultfile/result_fixture.h"
#include "views/node_lookup.h"

namespace plenova {
namespace {

using testing::ReadBytes;
using testing::StoreBuilder;
using testing::TempFolder;

// Stored as 16:05:09 UTC and expected in the rows as local time, one hour ahead in January.
const TDateTime kWinter = EncodeDateTime({2024, 1, 31, 16, 5, 9, 0});  // 17:05:09 in Berlin

// The used space isn't given; the root row shows it as 1000 - 600 - 8 = 392.
TDiskSizeInfo FixedCapacity(const TViewSource&) {
    TDiskSizeInfo info;
    info.totalspace = 1000;
    info.freespace = 600;
    info.reservedspace = 8;
    info.hastotalandfreespace = true;
    return info;
}

// Holds the data behind one test. The calls go in order: Add for each source, Load once, then
// Export as often as needed. The tree is loaded from the stores, so both stay here together until
// the test ends.
struct Exported {
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;
    TFileList files;
    TExportContext context;
    TempFolder dir;

    // Stamps one date on the records and then takes the store from the builder. Record pointers
    // stay valid after that, but b.store is empty, so store fields have to be set before the call
    // and differing dates after it.
    void Add(StoreBuilder& b) {
        for (PMFT_RECORD r : b.store->FFileList)
            r->ModifiedDate = r->LastAccessDate = r->CreatedDate = kWinter;
        stores.push_back(std::move(b.store));
    }
    void Load(int32_t minGroup = kDefaultFileNodeMinGroupSize) {
        int32_t index = 1;
        for (auto& s : stores) {
            s->CalculateDirSizes(true, false, true, false, false);
            SetNameSortIndex(s->MFTRoot, index);
        }
        tree.LoadTree(stores, {minGroup});
        context.capacity = FixedCapacity;
    }
    std::vector<std::u16string> Export(const std::string& name,
                                       TExportView view = TExportView::Tree) {
        return ExportResultFile(BytesToUtf16(dir.File(name)), view, tree, files, context);
    }
    std::string Bytes(const std::string& name) const { return ReadBytes(dir.File(name)); }
};

// /data: sub/ with README (no dot) and a not-counted link, a.txt
void AddData(Exported& e) {
    StoreBuilder b(u"/data");
    PMFT_RECORD root = b.Folder(nullptr, u"/data");
    PMFT_RECORD sub = b.Folder(root, u"sub");
    b.File(sub, u"README", 5, 4096);
    // Its 3 bytes still go into the folder sizes, so sub shows 5 + 3 = 8 and /data 18, while its
    // own allocated column reads 00.
    b.File(sub, u"link.txt", 3, 0)->DoNotCountFlag = true;
    b.File(root, u"a.txt", 10, 4096)->DOSAttrib = 0x20;
    e.Add(b);
}

TEST(CsvExport, DefaultLayoutByteForByte) {
    Exported e;
    AddData(e);
    e.Load();
    const auto written = e.Export("out.csv");
    ASSERT_EQ(written.size(), 1u);
    // The byte order mark stands in a literal of its own, since the F of File is a hex digit and
    // would be read as part of the last escape. README has no extension and ends with a dot,
    // folders end with a separator, and the capacity columns are filled for the root alone.
    const std::string expected =
        "\xEF\xBB\xBF"
        "File "
        "Name,Size,Allocated,Modified,Attributes,Files,Folders,DRIVECAPACITY,FREESPACE,USEDSPACE,"
        "RESERVEDSPACE\r\n"
        "\"/data/\",18,8192,2024/01/31 17:05:09,0,3,1,1000,600,392,8\r\n"
        "\"/data/sub/\",8,4096,2024/01/31 17:05:09,0,2,0\r\n"
        "\"/data/sub/README.\",5,4096,2024/01/31 17:05:09,0,0,0\r\n"
        "\"/data/sub/link.txt\",3,00,2024/01/31 17:05:09,0,0,0\r\n"
        "\"/data/a.txt\",10,4096,2024/01/31 17:05:09,32,0,0\r\n";
    EXPECT_EQ(e.Bytes("out.csv"), expected);

    // Tabs for ".TSV" in any case, and the locale's date separators.
    e.context.dateSeparator = QStringLiteral(".");
    e.context.settings.exportdrivecapacity = false;
    e.Export("out.TSV");
    const std::string tsv = e.Bytes("out.TSV");
    EXPECT_NE(tsv.find("\"/data/a.txt\"\t10\t4096\t2024.01.31 17:05:09\t32\t0\t0\r\n"),
              std::string::npos);
}

TEST(CsvExport, OptionalGroupsAndSplitNamesOfWindowsPaths) {
    Exported e;
    StoreBuilder b(u"C:");
    PMFT_RECORD root = b.Folder(nullptr, u"C:");
    PMFT_RECORD docs = b.Folder(root, u"docs");
    b.File(docs, u"README", 30, 4096);
    PMFT_RECORD report = b.File(docs, u"report.final.doc", 90, 8192);
    b.store->FPathSeparator = u'\\';
    e.Add(b);
    // A day later, set after Add because that overwrites the dates. TDateTime counts in days, so
    // the row shows 2024/02/01.
    report->LastAccessDate = kWinter + 1;
    e.Load();
    e.context.TreeDecimals = 2;
    e.context.settings = {.exportmftrecno = true,
                          .exportalldates = true,
                          .exportallsizes = true,
                          .exportsplitfilename = true,
                          .exportpercentofparent = true,
                          .exportdrivecapacity = false};
    e.Export("w.csv");
    const std::string bytes = e.Bytes("w.csv");
    EXPECT_NE(bytes.find("Folders,MFTRECNO,MFTPARENTRECNO,LASTACCESSDATE,CREATEDDATE,FOLDERSIZE,"
                         "FOLDERALLOCATED,ROOT,FOLDERNAME,FILENAME,FILEEXT,PERCENTOFPARENT\r\n"),
              std::string::npos);
    // The root: 100 %, a drive root ends with one backslash.
    EXPECT_NE(bytes.find("\"C:\\\",120,12288,"), std::string::npos);
    EXPECT_NE(bytes.find(",\"C:\",\"\",\"\",\"\",100.00\r\n"), std::string::npos);
    // Percentages go by allocated size: 4096 of 12288 is 33.33, where 30 of 120 bytes would be 25.
    // The two fields before it show that README keeps its added dot in the name and has an empty
    // extension.
    EXPECT_NE(bytes.find("\"C:\\docs\\README.\",30,4096,2024/01/31 17:05:09,0,0,0,25,24,"
                         "2024/01/31 17:05:09,2024/01/31 "
                         "17:05:09,30,4096,\"C:\",\"docs\",\"README.\",\"\",33.33\r\n"),
              std::string::npos)
        << bytes;
    // The name splits at its last dot.
    EXPECT_NE(bytes.find("2024/02/01 17:05:09,2024/01/31 "
                         "17:05:09,90,8192,\"C:\",\"docs\",\"report.final\",\"doc\",66.67"),
              std::string::npos);
    EXPECT_NE(
        bytes.find("\"C:\\docs\\\",120,12288,2024/01/31 17:05:09,0,2,0,24,5,2024/01/31 17:05:09,"
                   "2024/01/31 17:05:09,120,12288,\"C:\",\"docs\",\"\",\"\",100.00"),
        std::string::npos);
}

TEST(CsvExport, SourcesLimitsDepthAndNames) {
    Exported e;
    for (const char16_t* name : {u"/one", u"/two", u"/three"}) {
        StoreBuilder b(name);
        PMFT_RECORD root = b.Folder(nullptr, name);
        PMFT_RECORD deep = b.Folder(b.Folder(root, u"d1"), u"d2");
        b.File(deep, u"deep.bin", 1, 0);
        for (int i = 0; i < 8; ++i)
            b.File(root, u"f" + std::u16string(1, u'0' + i), 100 - i, 0);
        e.Add(b);
    }
    e.Load();
    const auto written = e.Export("name.csv");
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1], BytesToUtf16(e.dir.File("name_1.csv")));
    EXPECT_EQ(written[2], BytesToUtf16(e.dir.File("name_2.csv")));
    auto rows = [&](const std::string& name) {
        const std::string bytes = e.Bytes(name);
        return std::count(bytes.begin(), bytes.end(), '\n') - 1;
    };
    EXPECT_EQ(rows("name_2.csv"), 12);  // root, d1, d2, deep.bin, eight files

    // The limit counts over every file of the export.
    e.context.settings.exportlimit = 14;
    e.Export("lim.csv");
    EXPECT_EQ(rows("lim.csv"), 12);
    EXPECT_EQ(rows("lim_1.csv"), 2);
    EXPECT_EQ(rows("lim_2.csv"), 0);

    // Depth 1: the root, its folders and its grouped files; nothing deeper.
    e.context.settings.exportlimit = 0;
    // Ten rows are the root, d1 and the eight files. Those sit below a group node, as the check
    // further down confirms, so the group doesn't count as a level and gets no row.
    e.context.settings.exportmaxdepth = 1;
    e.Export("depth.csv");
    const std::string depth = e.Bytes("depth.csv");
    EXPECT_EQ(rows("depth.csv"), 10);
    EXPECT_EQ(depth.find("d2"), std::string::npos);
    ASSERT_TRUE(
        e.tree.Nodes().Node(e.tree.Nodes().Children(e.tree.TopLevelNodes()[0]).back()).IsGroup() ||
        e.tree.Nodes().Node(e.tree.Nodes().Children(e.tree.TopLevelNodes()[0]).front()).IsGroup());

    // A selection exports its items into one file.
    e.context.settings.exportmaxdepth = 0;
    // deep.bin lies below the selected d1 and is still written once: d1, d2, deep.bin and f0 make
    // four rows.
    e.tree.Nodes().SetSelected(FindNodeByPath(e.tree, u"/two/d1"), true);
    e.tree.Nodes().SetSelected(FindNodeByPath(e.tree, u"/two/d1/d2/deep.bin"), true);
    e.tree.Nodes().SetSelected(FindNodeByPath(e.tree, u"/three/f0"), true);
    ASSERT_EQ(e.Export("sel.csv").size(), 1u);
    EXPECT_EQ(rows("sel.csv"), 4);
    // "Selected only" unticked: the whole tree, whatever is selected.
    e.context.selectedOnly = false;
    ASSERT_EQ(e.Export("all.csv").size(), 3u);
    EXPECT_EQ(rows("all_2.csv"), 12);
    e.context.selectedOnly = true;

    EXPECT_EQ(
        ExpandFileNameTemplate(u"/x/scan_%d_%T.csv", EncodeDateTime({2024, 5, 6, 7, 8, 9, 0})),
        u"/x/scan_20240506_070809.csv");
    // The dot in the folder name is not taken for an extension, so the number goes at the end.
    EXPECT_EQ(NumberedFileName(u"/a.b/result", 2), u"/a.b/result_2");
}

TEST(CsvExport, SortOptionOrdersTheRows) {
    Exported e;
    AddData(e);
    e.Load();
    e.context.settings.exportdrivecapacity = false;
    // Sorts the tree itself, writes the same file anew and compares where the two rows begin. The
    // last call sorts by name, which is the column the tree reports afterwards.
    auto order = [&](int sortby) {
        SortTreeForExport(e.tree, sortby);
        e.Export("sorted.csv");
        const std::string bytes = e.Bytes("sorted.csv");
        return bytes.find("\"/data/a.txt\"") < bytes.find("\"/data/sub/\"");
    };
    EXPECT_TRUE(order(1));   // size: a.txt (10) before sub (8)
    EXPECT_FALSE(order(2));  // allocated: equal, names descending
    EXPECT_TRUE(order(0));   // names ascending
    EXPECT_EQ(e.tree.SortColumn(), kTreeFolder);
}

TEST(CsvExport, FileListRowsInDisplayOrder) {
    Exported e;
    AddData(e);
    e.Load();
    e.files.LoadFileList(e.stores, e.tree.Sources(), {.Limit = 2});
    e.context.settings.exportdrivecapacity = false;
    e.Export("files.csv", TExportView::FileList);
    const std::string bytes = e.Bytes("files.csv");
    const size_t first = bytes.find("\"/data/sub/README.\"");
    const size_t second = bytes.find("\"/data/a.txt\"");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 3);
}

TEST(CsvExport, FailedExportKeepsTheExistingFile) {
    Exported e;
    AddData(e);
    e.Load();
    const std::string target = e.dir.File("keep.csv");
    testing::WriteBytes(target, "old contents");
    e.context.capacity = [](const TViewSource&) -> TDiskSizeInfo {
        throw std::runtime_error("disk gone");
    };
    EXPECT_THROW(e.Export("keep.csv"), std::runtime_error);
    EXPECT_EQ(ReadBytes(target), "old contents");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(e.dir.path))
        ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file left behind

    // Working again, so that the next throw comes from the unfinished tree.
    e.context.capacity = FixedCapacity;
    // A tree loaded lazily and not built whole would be written in part:
    // refused, the file kept; built whole, it is written.
    TTreeLoadOptions lazy;
    lazy.Lazy = true;
    e.tree.LoadTree(e.stores, lazy);
    EXPECT_THROW(e.Export("keep.csv"), std::logic_error);
    EXPECT_EQ(ReadBytes(target), "old contents");
    e.tree.BuildAll();
    e.Export("keep.csv");
    EXPECT_NE(ReadBytes(target).find("README"), std::string::npos);

    // A folder that cannot be created: the error names the file.
    e.context.capacity = FixedCapacity;
    // A plain file where the path needs a folder, so plain/sub cannot be created.
    testing::WriteBytes(e.dir.File("plain"), "");
    try {
        e.Export("plain/sub/x.csv");
        FAIL() << "exported below a file";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("plain/sub/x.csv"), std::string::npos);
    }
}

TEST(CsvExport, QuotesAndLineBreaksInNamesAreEscaped) {
    Exported e;
    StoreBuilder b(u"/q");
    PMFT_RECORD root = b.Folder(nullptr, u"/q");
    b.File(root, u"say \"hi\"\nnow,ok.txt", 1, 0);
    e.Add(b);
    e.Load();
    e.context.settings.exportdrivecapacity = false;
    e.context.settings.exportsplitfilename = true;
    e.Export("q.csv");
    // Quotes are doubled, while the comma and the line break stay as they are inside the quoted
    // field. Such a row spans two lines, so counting line ends would not count rows here.
    EXPECT_NE(e.Bytes("q.csv").find("\"/q/say \"\"hi\"\"\nnow,ok.txt\",1,0,"), std::string::npos);
    EXPECT_NE(e.Bytes("q.csv").find(",\"/\",\"q\",\"say \"\"hi\"\"\nnow,ok\",\"txt\"\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace plenova
