/*
 * Checks two ways in which a view becomes text: the file type list written as CSV, and the folder
 * tree as an indented outline. Both tests build their data in memory, load it into the view and
 * compare the text that comes out. The view's state, such as sort column, expanded and selected
 * nodes, decides the result, so it has to be set before the call it should affect.
 */
#include <gtest/gtest.h>

#include "engine/store_builder.h"
#include "resultfile/clipboard_outline.h"
#include "resultfile/file_type_export.h"
#include "resultfile/result_fixture.h"
#include "views/folder_tree.h"
#include "views/node_lookup.h"

namespace plenova {
namespace {

using testing::ReadBytes;
using testing::StoreBuilder;
using testing::TempFolder;

TEST(FileTypeExport, RowsTitlesAndPercentBySortColumn) {
    TExtensionSummary summary;
    // The percentages are not worked out from the sizes: 3000 of 5000 bytes would be 60, yet
    // 30.000 is expected, so the export has to write the stored figures.
    summary.ExtSizes = {{u".txt", 3000, 40960, 7, 30.0, 80.0}, {u"", 2000, 8192, 2, 20.0, 20.0}};
    TFileAssociationDetails fass;
    TFileTypeView view;
    view.Load(summary, fass);
    TempFolder dir;
    const std::u16string name = BytesToUtf16(dir.File("types.tsv"));
    ExportFileTypes(name, view, fass);
    std::string bytes = ReadBytes(dir.File("types.tsv"));
    const std::string titles =
        "\xEF\xBB\xBF"
        "Extension,File Type,Percent,Size,Allocated,Files\r\n";
    ASSERT_EQ(bytes.substr(0, titles.size()), titles);  // commas even for ".tsv"
    EXPECT_NE(bytes.find("\r\n\"\",\"(No Extension)\",20.000,2000,8192,2\r\n"), std::string::npos);
    // The file type text comes from the association lookup, so the row is matched in two pieces
    // around it, the second searched from where the first was found.
    const size_t txt = bytes.find("\".txt\",\"");
    ASSERT_NE(txt, std::string::npos);
    EXPECT_NE(bytes.find("\",30.000,3000,40960,7\r\n", txt), std::string::npos);
    EXPECT_TRUE(fass.Resolved(QStringLiteral(".txt")));  // looked up before writing

    // Sorting by allocation switches the Percent column from 30 to 80; the other columns stay as
    // they are.
    view.SetSort(kTypeAllocated, true, fass);
    ExportFileTypes(name, view, fass);
    bytes = ReadBytes(dir.File("types.tsv"));
    EXPECT_NE(bytes.find("\",80.000,3000,40960,7\r\n"), std::string::npos);
}

TEST(ClipboardOutline, VisibleNodesIndentedUnderRightAlignedSizes) {
    StoreBuilder b(u"/o");
    PMFT_RECORD root = b.Folder(nullptr, u"/o");
    PMFT_RECORD many = b.Folder(root, u"many");
    for (const char16_t* n : {u"1", u"2", u"3", u"4"})
        b.File(many, n, 1, 0);
    PMFT_RECORD closed = b.Folder(root, u"closed");
    b.File(closed, u"inside", 5, 0);
    b.File(root, u"top.bin", 2048, 0);
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));
    // The root sums to 2048 + 5 + 4 = 2057 bytes, shown as 2.0 KB.
    stores[0]->CalculateDirSizes(true, false, true, false, false);
    TFolderTree tree;
    tree.LoadTree(stores);
    tree.SetSort(kTreeFolder, false);
    const TNodeId manyNode = FindNodeByPath(tree, u"/o/many");
    tree.Nodes().SetExpanded(manyNode, true);
    tree.Nodes().SetExpanded(tree.Nodes().Children(manyNode)[0], true);  // the group
    TSizeFormat format;
    format.locale = QLocale::c();

    const QString text = OutlineText(tree.Nodes(), tree.Sources(), TOutlineView::Tree, format);
    // The size is right-aligned in 20 columns, then come two spaces plus two for each level: eight
    // before a name at level 3.
    auto line = [](const char* size, int level, const char* name) {
        return QStringLiteral("%1").arg(QString::fromLatin1(size), 20) +
               QString(2 * level + 2, u' ') + QString::fromUtf8(name) + QStringLiteral("\r\n");
    };
    // The file inside is not listed because its folder stays closed, though its 5 bytes count in
    // the folder's size.
    const QString expected = line("2.0 KB", 0, "/o") + line("5 Bytes", 1, "/o/closed") +
                             line("4 Bytes", 1, "/o/many") +
                             line("4 Bytes", 2, "[4 Files in /o/many]") + line("1 Bytes", 3, "1") +
                             line("1 Bytes", 3, "2") + line("1 Bytes", 3, "3") +
                             line("1 Bytes", 3, "4") + line("2.0 KB", 1, "top.bin");
    EXPECT_EQ(text, expected);

    // A selection outlines only its items.
    tree.Nodes().SetSelected(FindNodeByPath(tree, u"/o/top.bin"), true);
    // The item keeps the indent of level 1 although its parent is not printed.
    EXPECT_EQ(OutlineText(tree.Nodes(), tree.Sources(), TOutlineView::Tree, format),
              line("2.0 KB", 1, "top.bin"));
    // A size text longer than the field pushes the name to the right.
    format.translate = [](const QString& word) {
        return word == QStringLiteral("KB") ? QStringLiteral("kilobytes in a long word") : word;
    };
    // The selection still holds. The size text has 28 characters, and it is neither cut nor run
    // into the name: the four spaces of level 1 still follow.
    EXPECT_EQ(OutlineText(tree.Nodes(), tree.Sources(), TOutlineView::Tree, format),
              QStringLiteral("2.0 kilobytes in a long word    top.bin\r\n"));
}

}  // namespace
}  // namespace plenova
