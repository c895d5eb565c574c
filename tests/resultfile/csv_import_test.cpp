/*
 * Checks how CSV and TSV result files become a tree of records, along with the small parsers for
 * dates, numbers and separators beneath that. The import tests write raw bytes to a temporary
 * folder, read them through the importer and then look at the records, their order and the folder
 * sums. Import() turns row text into a store, and Names() flattens the store's records into one
 * comparable string. Dates in the rows are local time, so the expected UTC values hold only while
 * the process runs in Berlin's zone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/file_name_encoding.h"
#include "engine/result_file_format.h"
#include "resultfile/result_fixture.h"
#include "views/extension_summary.h"

namespace plenova {
namespace {

using testing::ImportFile;
using testing::TempFolder;
using testing::WriteBytes;

// The byte order mark is a literal of its own because a hex escape takes in all hex digits that
// follow: joined to the next text, \xBF would swallow the F of "File". Its three bytes and the
// line end count in kTitles.size(), from which the byte offsets in the error texts are worked out.
constexpr std::string_view kTitles =
    "\xEF\xBB\xBF"
    "File Name,Size,Allocated,Modified,Attributes,Files,Folders\r\n";

// The extension in name picks the separator, and with titles false the body has to bring its own
// title line. Calls that keep the default name in the same folder write to the same path, so each
// body takes the place of the one before.
std::unique_ptr<TNTFS_FILES> Import(const TempFolder& dir, std::string_view body,
                                    const std::string& name = "r.csv", bool titles = true) {
    const std::string path = dir.File(name);
    WriteBytes(path, (titles ? std::string(kTitles) : std::string()) + std::string(body));
    return ImportFile(path);
}

// A bar follows each name, so a single comparison covers the names, their order and their number;
// an empty name would show as an extra bar. Entries of FFileList must not be null here.
std::u16string Names(const TNTFS_FILES& store) {
    std::u16string names;
    for (const TMFT_RECORD* r : store.FFileList) {
        names += r->Name();
        names += u'|';
    }
    return names;
}

TEST(CsvImport, MissingFoldersAreCreatedAndNumberedInOrder) {
    TempFolder dir;
    const std::string path = dir.File("r.csv");
    WriteBytes(path, std::string(kTitles) +
                         "\"C:\\a\\b\\file.txt\",10,4096,2024/01/31 17:05:09,32,0,0\r\n");
    // Built by hand instead of through Import(), because OnProgress has to be set before
    // ProcessMFTRecords runs.
    auto store = std::make_unique<TNTFS_FILES>(TSourceKind::Slow, BytesToUtf16(path));
    int32_t lastPercent = -1;
    int64_t lastFiles = -1, lastFolders = -1;
    store->OnProgress = [&](int32_t, int32_t percent, int64_t files, int64_t folders) {
        lastPercent = percent;
        lastFiles = files;
        lastFolders = folders;
    };
    store->ProcessMFTRecords();
    // Comes after the records are read: the two CSV flags are passed on as the import left them.
    store->CalculateDirSizes(true, store->WasCSVFile, store->CSVHasFilesFlag, false, false);
    EXPECT_EQ(lastPercent, 100);
    EXPECT_EQ(lastFiles, 1);
    // One row was read, yet three folders are reported: C:, a and b have no rows of their own and
    // are made from the file's path.
    EXPECT_EQ(lastFolders, 3);
    // Copying UTF-16 units into a std::string narrows each to a char, which is readable only for
    // ASCII text; it serves the failure output alone.
    EXPECT_FALSE(store->WasError) << std::string(store->ErrorMEssage.begin(),
                                                 store->ErrorMEssage.end());
    EXPECT_TRUE(store->WasCSVFile);
    EXPECT_TRUE(store->CSVHasFilesFlag);
    // Stops the test on a wrong count, since the lines below index up to entry 3.
    ASSERT_EQ(store->FFileList.size(), 4u);
    EXPECT_EQ(Names(*store), u"C:|a|b|file.txt|");
    // Numbers start at 5 with the root, so C:, a, b and file.txt get 5, 6, 7 and 8: a folder comes
    // before what it holds.
    for (uint64_t i = 0; i < 4; ++i)
        EXPECT_EQ(store->FFileList[i]->RecNo, 5 + i);
    const TMFT_RECORD* file = store->FFileList[3];
    EXPECT_EQ(store->GetRecordPath(file), u"C:\\a\\b\\file.txt");
    EXPECT_EQ(store->MFTRoot->Name(), u"C:");
    EXPECT_EQ(file->FileSize, 10u);
    EXPECT_EQ(file->DOSAttrib, 32u);
    // Berlin is one hour ahead of UTC in January.
    EXPECT_EQ(file->ModifiedDate, EncodeDateTime({2024, 1, 31, 16, 5, 9, 0}));
    // The file's 10 bytes, carried up through b and a to the root.
    EXPECT_EQ(store->MFTRoot->SubFoldersTotSize, 10u);
}

TEST(CsvImport, RowFields) {
    TempFolder dir;
    // Eight lines go in and five records come out: the row whose path is never closed, the line
    // that is no row and the empty line are dropped without an error.
    const auto store = Import(dir,
                              "\"C:\\\",0,0,2024/07/01 12:00:00,16,0,0\r\n"
                              "\"C:\\x,y.txt\",5,4096,2024/07/01 12:00:00,32,0,0\r\n"
                              "\"C:\\link\",7,00,2024/07/01 12:00:00,32,0,0\r\n"
                              "\"C:\\README.\",1,x,2024/07/01 12:00:00,zz,0,0\r\n"
                              "\"C:\\dq\"\"x.txt\",2,0,2024/07/01 12:00:00,0,0,0\r\n"
                              "\"C:\\no closing quote,1,1,2024/07/01 12:00:00,0,0,0\r\n"
                              "not a row\r\n\r\n");
    ASSERT_FALSE(store->WasError);
    // A comma inside quotes stays in the name, a doubled quote becomes one, and the dot that ends
    // "README." is not kept.
    EXPECT_EQ(Names(*store), u"C:|x,y.txt|link|README|dq\"x.txt|");
    const TMFT_RECORD* link = store->FFileList[2];
    // An allocated field written as 00 marks a file that is not to be counted, while its value is
    // still read as zero.
    EXPECT_TRUE(link->DoNotCountFlag);
    EXPECT_EQ(link->AllocSize, 0u);
    const TMFT_RECORD* readme = store->FFileList[3];
    EXPECT_EQ(readme->AllocSize, 0u);  // not a number
    EXPECT_EQ(readme->DOSAttrib, 0u);
    // Summer time: two hours ahead.
    EXPECT_EQ(readme->ModifiedDate, EncodeDateTime({2024, 7, 1, 10, 0, 0, 0}));
}

TEST(CsvImport, SeparatorByExtensionAndCapacityFromTheTitles) {
    TempFolder dir;
    const std::string titles =
        "\xEF\xBB\xBF"
        "File Name\tSize\tAllocated\tModified\tAttributes\tFiles\tFolders\tROOT\tDRIVECAPACITY"
        "\tFREESPACE\tUSEDSPACE\tRESERVEDSPACE\r\n";
    // The capacity stands in the first row alone; the second row ends after its Folders field and
    // is accepted all the same.
    const auto store =
        Import(dir,
               titles +
                   "\"D:\\\"\t100\t4096\t2024/01/01 00:00:00\t16\t1\t0\t\"D:\t\"\t1000\t"
                   "600\t400\t8\r\n\"D:\\a b.txt\"\t100\t4096\t2024/01/01 00:00:00\t32\t0\t0\r\n",
               "upper.TSV", false);
    ASSERT_FALSE(store->WasError);
    // The upper-case extension selects tabs as well; split at commas, these rows could not give
    // these names.
    EXPECT_EQ(Names(*store), u"D:|a b.txt|");
    EXPECT_TRUE(store->CSVDinfo.hastotalandfreespace);
    EXPECT_EQ(store->CSVDinfo.totalspace, 1000u);  // the quoted tab did not shift the columns
    EXPECT_EQ(store->CSVDinfo.freespace, 600u);
    EXPECT_EQ(store->CSVDinfo.usedspace, 400u);
    EXPECT_EQ(store->CSVDinfo.reservedspace, 8u);
}

// A folders-only file carries each folder's amounts and counts in its own
// row; a large server's counts pass 2^31 and are kept exactly (a 32-bit
// count turned them negative).
TEST(CsvImport, FoldersOnlyFileKeepsTheFolderAmounts) {
    struct Case {
        const char* body;
        uint64_t rootSize;
        int64_t rootFiles, rootFolders, subFiles;
    };
    // The first root states 300 bytes and its subfolder 200. The root has to stay at 300, because
    // its row already includes the subfolder; adding them up would give 500. The second body
    // repeats the sizes with counts such as 3000000000, above the 2147483647 that a signed 32-bit
    // number holds.
    const Case cases[] = {
        {"\"C:\\\",300,8192,2024/01/01 00:00:00,16,7,1\r\n"
         "\"C:\\sub\\\",200,4096,2024/01/01 00:00:00,16,5,0\r\n",
         300, 7, 1, 5},
        {"\"/srv/\",300,8192,2024/01/01 00:00:00,16,3000000000,2500000000\r\n"
         "\"/srv/big/\",200,4096,2024/01/01 00:00:00,16,2999999999,0\r\n",
         300, 3000000000, 2500000000, 2999999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TempFolder dir;
        const auto store = Import(dir, c.body);
        ASSERT_FALSE(store->WasError);
        // Both rows are folders, so the flag stays false.
        EXPECT_FALSE(store->CSVHasFilesFlag);
        EXPECT_EQ(store->MFTRoot->SubFoldersTotSize, c.rootSize);
        EXPECT_EQ(store->MFTRoot->SubFoldersNumFiles(), c.rootFiles);
        EXPECT_EQ(store->MFTRoot->SubFoldersNumDirs(), c.rootFolders);
        // Folders follow the order of their rows, so the last one is the subfolder.
        EXPECT_EQ(store->FDirList.back()->SubFoldersNumFiles(), c.subFiles);
    }
}

TEST(CsvImport, UncServerAndLinuxRoots) {
    TempFolder dir;
    const auto unc = Import(dir, "\"\\\\srv\\share\\f.txt\",1,0,2024/01/01 00:00:00,32,0,0\r\n");
    // The server becomes the root and keeps its two leading backslashes; share and file follow as
    // ordinary levels, so joining the names gives the path in the row again.
    EXPECT_EQ(Names(*unc), u"\\\\srv|share|f.txt|");
    EXPECT_EQ(unc->GetRecordPath(unc->FFileList[2]), u"\\\\srv\\share\\f.txt");

    // A Linux file: "/" separates, the first folder is the root.
    const auto linux = Import(dir,
                              "\"/home/me/\",3,0,2024/01/01 00:00:00,16,1,1\r\n"
                              "\"/home/me/Doc/\",3,0,2024/01/01 00:00:00,16,1,0\r\n"
                              "\"/home/me/Doc/a\\b\",3,0,2024/01/01 00:00:00,0,0,0\r\n",
                              "l.csv");
    ASSERT_FALSE(linux->WasError);
    EXPECT_EQ(linux->FPathSeparator, u'/');
    // The backslash is an ordinary character here: the last row stays one file name instead of
    // becoming a folder a with a file b.
    EXPECT_EQ(Names(*linux), u"/home/me|Doc|a\\b|");
    EXPECT_EQ(linux->GetRecordPath(linux->FFileList[2]), u"/home/me/Doc/a\\b");
    // Without folder rows the missing folders reach up to "/".
    const auto files = Import(dir, "\"/x/y.txt\",1,0,2024/01/01 00:00:00,0,0,0\r\n", "f.csv");
    EXPECT_EQ(Names(*files), u"/|x|y.txt|");
    // This root's name is the separator itself, so joining must not add another one: "/x/y.txt",
    // not "//x/y.txt".
    EXPECT_EQ(files->GetRecordPath(files->FFileList[2]), u"/x/y.txt");
}

TEST(CsvImport, Failures) {
    TempFolder dir;
    // records is what the store still holds after the failure, the root included.
    struct Case {
        std::string body;
        std::u16string error;
        size_t records;
    };
    const Case cases[] = {
        // An impossible date ends the import at its line.
        {"\"C:\\\",0,0,2024/01/01 00:00:00,16,0,0\r\n\"C:\\a\",1,0,2024/02/30 00:00:00,0,0,0\r\n"
         "\"C:\\b\",1,0,2024/01/01 00:00:00,0,0,0\r\n",
         u"Failed to import CSV file (line 3)", 2},
        // A lone quote cuts the path: the fields shift and the date is lost.
        {"\"C:\\\",0,0,2024/01/01 00:00:00,16,0,0\r\n\"C:\\cut\"x.txt\",5,4096,2024/01/01 "
         "00:00:00,0,0,0\r\n",
         u"Failed to import CSV file (line 3)", 2},
        // Missing fields leave no date.
        {"\"C:\\\",0,0,2024/01/01 00:00:00,16,0,0\r\n\"C:\\a\"\r\n",
         u"Failed to import CSV file (line 3)", 2},
        // No folder: a placeholder root, the file without a place left out.
        {"\"README.\",1,0,2024/01/01 00:00:00,0,0,0\r\n", u"Failed to import CSV file (line 0)", 1},
        {"", u"Failed to import CSV file (line 0)", 1},
    };
    for (const auto& c : cases) {
        const auto store = Import(dir, c.body);
        EXPECT_TRUE(store->WasError) << c.body;
        EXPECT_EQ(store->ErrorMEssage, c.error) << c.body;
        EXPECT_EQ(store->FFileList.size(), c.records) << c.body;
        ASSERT_NE(store->MFTRoot, nullptr);
    }
    const auto placeholder = Import(dir, "");
    // The placeholder is named with one space and has number 5, as a root read from a row would.
    EXPECT_EQ(placeholder->MFTRoot->Name(), u" ");
    EXPECT_EQ(placeholder->MFTRoot->RecNo, 5u);

    // A file that is not there is reported through the returned store, with its name in the
    // message.
    const auto missing = ImportFile(dir.File("absent.csv"));
    EXPECT_TRUE(missing->WasError);
    EXPECT_NE(missing->ErrorMEssage.find(u"absent.csv"), std::u16string::npos);
}

TEST(CsvImport, HostileInputEndsCleanly) {
    TempFolder dir;
    const std::string root = "\"/r/\",0,0,2024/01/01 00:00:00,16,0,0\r\n";
    // A name with a line break and invalid UTF-8, a megabyte line of text,
    // a line cut off inside its path, then an ordinary row.
    const std::string body = root + "\"/r/two\r\nlines\xFF\",1,0,2024/01/01 00:00:00,0,0,0\r\n" +
                             std::string(3 << 20, 'x') + "\r\n\"/r/cut,1,0,20\r\n" +
                             "\"/r/ok\",1,0,2024/01/01 00:00:00,0,0,0\r\n\"/r/trunc";
    const auto store = Import(dir, body);
    ASSERT_FALSE(store->WasError) << std::string(store->ErrorMEssage.begin(),
                                                 store->ErrorMEssage.end());
    // The root, the name that runs over a line break inside its quotes, and ok. The row cut off
    // inside its path does not take the next row with it, and the unfinished text at the end adds
    // nothing.
    ASSERT_EQ(store->FFileList.size(), 3u);
    // The byte FF is not valid UTF-8 and is kept as the lone surrogate DCFF, so it is not lost or
    // merged with other bad bytes.
    EXPECT_EQ(store->FFileList[1]->Name(), u"two\r\nlines\xDCFF");
    EXPECT_EQ(store->FFileList[2]->Name(), u"ok");

    // Random bytes: whatever they hold, the import ends with a root.
    std::mt19937 random(3);
    for (int round = 0; round < 20; ++round) {
        std::string noise(20000, '\0');
        // The literal has 18 characters and its terminating zero, so an index of 18 puts zero
        // bytes into the noise too.
        for (char& c : noise)
            c = static_cast<char>("\",\r\n/\\0123456789ab"[random() % 19]);
        const auto s = Import(dir, noise);
        EXPECT_NE(s->MFTRoot, nullptr);
    }
}

// Rows with no place in the tree (no path, or a file outside every folder)
// are left out and counted, so that the tree and the file types agree.
TEST(CsvImport, RowsWithoutAPlaceAreSkippedAndCounted) {
    TempFolder dir;
    auto store = Import(dir,
                        "\"/r/\",0,0,2024/01/01 00:00:00,16,0,0\r\n"
                        "\"\",500,4096,2024/01/01 00:00:00,0,0,0\r\n"
                        "\"/r/a.txt\",10,4096,2024/01/01 00:00:00,0,0,0\r\n"
                        "\"\",500,4096,2024/01/01 00:00:00,0,0,0\r\n"
                        "\"b.txt\",500,4096,2024/01/01 00:00:00,0,0,0\r\n");
    ASSERT_FALSE(store->WasError);
    // Two rows with an empty path and b.txt, which has no folder above it. Were their 500 bytes
    // each kept, the totals below would be 1510 instead of 10.
    EXPECT_EQ(store->FSkippedRows, 3);
    EXPECT_EQ(store->MFTRoot->SubFoldersTotSize, 10u);
    TNTFS_FILES_ARRAY stores;
    // The store is moved away here, so the checks that use it have to come first.
    stores.push_back(std::move(store));
    uint64_t typed = 0;
    for (const TExtensionTotal& t : BuildExtensionSummary(stores).ExtSizes)
        typed += t.Size;
    EXPECT_EQ(typed, 10u);
    EXPECT_EQ(SkippedRowsText(3), "3 rows without a path skipped");
    EXPECT_EQ(SkippedRowsText(1), "1 row without a path skipped");
}

// Longer than a path can be: a name beyond 4,096 bytes (Linux paths) or
// 32,767 UTF-16 units (Windows-style paths), a row beyond 64 MiB without a
// line break; refused with where they start, before they are held.
TEST(CsvImport, OverlongNamesAndRowsAreRefused) {
    TempFolder dir;
    const std::string root = "\"/r/\",0,0,2024/01/01 00:00:00,16,0,0\r\n";
    // One byte past the limit. The message tells where the row starts, not where the name gets too
    // long, so the expected offset is the title line plus the root row.
    const std::string longRow =
        "\"/r/" + std::string(4097, 'n') + "\",1,0,2024/01/01 00:00:00,0\r\n";
    const auto linuxStyle = Import(dir, root + longRow);
    EXPECT_EQ(Utf16ToBytes(linuxStyle->ErrorMEssage),
              "name too long at byte " + std::to_string(kTitles.size() + root.size()));
    // Deep but with short names: fine.
    std::string deep = "\"/r";
    // Makes a path of some 21,000 bytes: the limit applies to each name between separators, not to
    // the path as a whole.
    for (int i = 0; i < 3000; ++i)
        deep += "/folder";
    EXPECT_FALSE(Import(dir, root + deep + "/f\",1,0,2024/01/01 00:00:00,0\r\n")->WasError);
    const std::string windowsRoot = "\"C:\\\",0,0,2024/01/01 00:00:00,16,0,0\r\n";
    // 32,767 units is the longest accepted name and 32,768 the shortest refused one. These rows
    // also stop after the attributes, without the two counts, and that is no error.
    EXPECT_FALSE(Import(dir, windowsRoot + "\"C:\\" + std::string(32767, 'w') +
                                 "\",1,0,2024/01/01 00:00:00,0\r\n")
                     ->WasError);
    EXPECT_EQ(Utf16ToBytes(Import(dir, windowsRoot + "\"C:\\" + std::string(32768, 'w') +
                                           "\",1,0,2024/01/01 00:00:00,0\r\n")
                               ->ErrorMEssage),
              "name too long at byte " + std::to_string(kTitles.size() + windowsRoot.size()));
    // 65 MiB without a line break, held as a file with a hole.
    const std::string path = dir.File("holes.csv");
    WriteBytes(path, std::string(kTitles) + root);
    // Growing the file fills it with zero bytes, none of which ends a line, so the row after the
    // root runs on for nearly 65 MiB.
    std::filesystem::resize_file(path, size_t{65} << 20);
    EXPECT_EQ(Utf16ToBytes(ImportFile(path)->ErrorMEssage),
              "row too long at byte " + std::to_string(kTitles.size() + root.size()));
}

TEST(ResultFileFormat, DatesNumbersAndSeparators) {
    // Days are checked against the month and the leap year, and hours end at 23. A refused date
    // converts to false, so callers have to test the result before they read its fields.
    EXPECT_FALSE(ParseResultDate("2023/02/29 00:00:00"));
    EXPECT_TRUE(ParseResultDate("2024/02/29 23:59:59"));
    EXPECT_FALSE(ParseResultDate("2024/01/01 24:00:00"));
    EXPECT_FALSE(ParseResultDate(""));
    EXPECT_EQ(ParseResultDate("2024.01.02 03.04.05")->second, 5);  // any separators
    EXPECT_EQ(ParseResultNumber("007"), 7u);
    // The largest 64-bit value is still read, while one more gives 0 instead of wrapping round.
    // Since bad text gives 0 too, a caller cannot tell it from a real zero.
    EXPECT_EQ(ParseResultNumber("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(ParseResultNumber("18446744073709551616"), 0u);
    EXPECT_EQ(ParseResultNumber("-1"), 0u);
    EXPECT_EQ(ResultFileSeparator(u"a.TsV"), '\t');
    EXPECT_EQ(ResultFileSeparator(u"a.csv"), ',');
    // Without a dot, "tsv" is a plain name and not an extension.
    EXPECT_EQ(ResultFileSeparator(u"tsv"), ',');
}

}  // namespace
}  // namespace plenova
