// A result file read back and exported again with the same options gives
// the same bytes: the import rebuilds the tree the export wrote.
#include <gtest/gtest.h>

#include "engine/store_builder.h"
#include "resultfile/csv_export.h"
#include "resultfile/result_fixture.h"

namespace plenova {
namespace {

using testing::ImportFile;
using testing::ReadBytes;
using testing::StoreBuilder;
using testing::TempFolder;

// Builds a small store, exports it, imports that file and exports the result, then compares the
// two outputs byte for byte across two separators, five layouts and two extensions. The capacity
// callback gives the built store fixed figures but hands an imported one the figures held in the
// store itself, so a capacity lost on import shows up as a difference.
TDiskSizeInfo Capacity(const TViewSource& source) {
    if (source.Store->WasCSVFile) return source.Store->CSVDinfo;
    TDiskSizeInfo info;
    info.totalspace = 5'000'000'000ull;
    info.freespace = 1'234'567;
    info.reservedspace = 4096;
    info.hastotalandfreespace = true;
    return info;
}

// Names that test the format: no dot, quotes, a line break, a separator,
// bytes that are not UTF-8, a not-counted link; enough files for a group;
// winter and summer dates with milliseconds.
std::unique_ptr<TNTFS_FILES> MakeStore(std::u16string rootName, char16_t separator) {
    StoreBuilder b(rootName);
    PMFT_RECORD root = b.Folder(nullptr, rootName);
    PMFT_RECORD docs = b.Folder(root, u"docs");
    PMFT_RECORD deep = b.Folder(b.Folder(docs, u"a b"), u"c,d");
    const bool linux = separator == u'/';
    // Both stores get seven names; quotes, the line break and the lone surrogates go only into the
    // one separated by a slash, and the other takes plain names in their place.
    const std::u16string names[] = {u"README",
                                    u"report.final.doc",
                                    u"x,y.txt",
                                    u"Makefile",
                                    u"notes.md",
                                    linux ? u"say \"hi\"\r\nnow" : u"plain.txt",
                                    linux ? std::u16string(u"bad\xDCFF\xDC80.bin") : u"other.bin"};
    int i = 0;
    for (const auto& name : names) {
        // Even indexes go to the deep folder and odd ones to docs, so four files land in one and
        // three in the other, with sizes growing by 1000 and 4096 a step.
        PMFT_RECORD f = b.File(i % 2 ? docs : deep, name, 1000u * (i + 1), 4096u * (i + 1));
        // Each field stays in range for indexes 0 to 6, and only the seconds need wrapping: index
        // 6 gives 16 July, 18:42:06.600, as 66 % 60 is 6.
        f->ModifiedDate = EncodeDateTime({2024, 1 + i, 10 + i, 3 * i, 7 * i, 11 * i % 60, 600});
        f->LastAccessDate = f->ModifiedDate + 0.25;
        f->CreatedDate = EncodeDateTime({2001, 6, 1, 12, 0, 0, 0});
        f->DOSAttrib = i % 3 == 0 ? 0x20 : 0x1;
        ++i;
    }
    b.File(root, u"link", 777, 4096)->DoNotCountFlag = true;
    b.File(root, u"zero.dat", 0, 0);
    b.store->FPathSeparator = separator;
    // Totals come after the last record and the not-counted flag are in place, since later changes
    // would not be in them. ImportFile totals and numbers in the same order.
    b.store->CalculateDirSizes(true, false, true, false, false);
    int32_t index = 1;
    SetNameSortIndex(b.store->MFTRoot, index);
    // The store is a member of a local, which a return does not move by itself, and a unique_ptr
    // cannot be copied.
    return std::move(b.store);
}

std::string ExportStore(TNTFS_FILES_ARRAY& stores, const std::string& path,
                        const TExportSettings& settings) {
    TFolderTree tree;
    tree.LoadTree(stores);
    // Stays empty: the export is asked for the tree view, and the list is passed only to fill the
    // parameter.
    TFileList files;
    TExportContext context;
    context.settings = settings;
    context.TreeDecimals = 3;
    context.capacity = Capacity;
    ExportResultFile(BytesToUtf16(path), TExportView::Tree, tree, files, context);
    return ReadBytes(path);
}

TEST(ResultFileRoundTrip, SameBytesForBothSeparatorsAndEveryLayout) {
    // Options not named keep their defaults, so the first layout is the plain default and each
    // other one shows just what it changes.
    const TExportSettings layouts[] = {
        {},
        {.exportmftrecno = true,
         .exportalldates = true,
         .exportallsizes = true,
         .exportsplitfilename = true,
         .exportpercentofparent = true},
        {.exportsplitfilename = true, .exportpercentofparent = true, .exportdrivecapacity = false},
        {.exportfiles = false},
        {.exportfolders = false, .exportpercentofparent = true},
    };
    TempFolder dir;
    for (const auto& [rootName, separator] :
         {std::pair{std::u16string(u"/srv/data"), u'/'}, std::pair{std::u16string(u"C:"), u'\\'}}) {
        for (size_t layout = 0; layout < std::size(layouts); ++layout) {
            for (const char* extension : {".csv", ".tsv"}) {
                SCOPED_TRACE(std::string(separator == u'/' ? "linux " : "windows ") +
                             std::to_string(layout) + extension);
                TNTFS_FILES_ARRAY original;
                original.push_back(MakeStore(rootName, separator));
                const std::string first = dir.File(std::string("first") + extension);
                const std::string written = ExportStore(original, first, layouts[layout]);

                TNTFS_FILES_ARRAY imported;
                imported.push_back(ImportFile(first));
                ASSERT_FALSE(imported[0]->WasError) << std::string(
                    imported[0]->ErrorMEssage.begin(), imported[0]->ErrorMEssage.end());
                EXPECT_EQ(imported[0]->FPathSeparator, separator);
                // Goes to a second file with the same layout, so the first is still there to look
                // at when the bytes differ.
                const std::string again = ExportStore(
                    imported, dir.File(std::string("again") + extension), layouts[layout]);
                EXPECT_EQ(again, written);
            }
        }
    }
}

}  // namespace
}  // namespace plenova
