/*
 * Tests the list of file types, the lookup of descriptions and categories behind it, and a set of
 * colour conversions. The list tests load a hand-made summary into a TFileTypeView, change its
 * sorting or grouping, and read the result through Rows() and CellText(). The
 * TFileAssociationDetails passed along keeps what it has resolved, so a check for an unresolved
 * type has to come before the call that resolves it.
 */
#include "views/file_type_view.h"

#include <gtest/gtest.h>

#include "views/view_fixture.h"

#include "views/hls_colour.h"

namespace plenova {
namespace {

using testing::Q;

TExtensionSummary Summary() {
    TExtensionSummary s;
    // After the file count come two percentages, by size and by allocation. The sizes add up to
    // 10000, so 5000 is 50 %, but the allocation figures are relative to the largest entry: 4096
    // of 40960 is 10.
    s.ExtSizes = {{u".mkv", 5000, 4096, 1, 50, 10},
                  {u".txt", 3000, 40960, 7, 30, 100},
                  {u"", 2000, 8192, 2, 20, 20}};
    return s;
}

std::vector<QString> Extensions(const TFileTypeView& view) {
    std::vector<QString> out;
    for (const auto& row : view.Rows())
        out.push_back(row.Extension);
    return out;
}

TEST(FileTypeView, SortsByEveryColumnAndTheExportOption) {
    TFileAssociationDetails fass;
    TFileTypeView view;
    view.Load(Summary(), fass);
    EXPECT_EQ(Extensions(view), (std::vector<QString>{".mkv", ".txt", ""}));  // Size descending
    EXPECT_TRUE(view.HeaderClick(kTypeAllocated, fass));
    EXPECT_EQ(Extensions(view), (std::vector<QString>{".txt", "", ".mkv"}));
    EXPECT_TRUE(view.HeaderClick(kTypeExtension, fass));  // first click ascending
    EXPECT_EQ(Extensions(view), (std::vector<QString>{"", ".mkv", ".txt"}));
    EXPECT_TRUE(view.HeaderClick(kTypeFiles, fass));
    EXPECT_EQ(Extensions(view), (std::vector<QString>{".txt", "", ".mkv"}));
    EXPECT_FALSE(view.HeaderClick(kTypeSwatch, fass));
    EXPECT_FALSE(view.HeaderClick(kTypeColumnCount, fass));

    // The option number sets both a column and a direction: 1 brings the largest size to the
    // front, 2 brings .txt with its 40960 bytes allocated, and 7 sorts by extension ascending.
    view.SetSortByOption(1, fass);
    EXPECT_EQ(Extensions(view).front(), ".mkv");
    view.SetSortByOption(2, fass);
    EXPECT_EQ(Extensions(view).front(), ".txt");
    view.SetSortByOption(7, fass);
    EXPECT_EQ(view.SortColumn(), kTypeExtension);
    EXPECT_FALSE(view.SortDescending());
}

TEST(FileTypeView, PercentFollowsTheSortColumn) {
    TFileAssociationDetails fass;
    TFileTypeView view;
    TSizeFormat format;
    format.locale = QLocale::c();
    view.Load(Summary(), fass);
    // This reference is read before SetSort, because sorting rearranges the rows and position 0
    // then holds .txt.
    const TFileTypeRow& mkv = view.Rows()[0];
    EXPECT_EQ(view.CellText(mkv, kTypePercent, format, fass), Q(u"50.0 %"));
    // Under the allocation sort the same column shows the second percentage, 100 for .txt instead
    // of its 30 by size.
    view.SetSort(kTypeAllocated, true, fass);
    EXPECT_EQ(view.CellText(view.Rows()[0], kTypePercent, format, fass), Q(u"100.0 %"));
    EXPECT_EQ(view.CellText(view.Rows()[1], kTypeDescription, format, fass), Q(u"(No Extension)"));
    EXPECT_EQ(view.CellText(view.Rows()[0], kTypeFiles, format, fass), Q(u"7"));
}

TEST(FileAssociations, DescriptionsFromTheMimeDatabaseLazilyAndCached) {
    TFileAssociationDetails fass;
    // A file name contributes its extension. Keys are held in upper case, so .TXT is a duplicate,
    // and the blank string adds nothing.
    fass.AddFile(Q(u"notes.txt"));
    fass.AddExtension(Q(u".TXT"));  // known already, in any case
    fass.AddExtension(Q(u"  "));
    fass.AddExtension(Q(u".zqxjv"));
    ASSERT_EQ(fass.Extensions(), (QStringList{".TXT", ".ZQXJV"}));
    EXPECT_FALSE(fass.Resolved(Q(u".txt")));
    EXPECT_EQ(fass.Description(Q(u".txt")), QString());
    fass.GetFileIconsAndDescriptions();
    EXPECT_TRUE(fass.Resolved(Q(u".txt")));
    EXPECT_FALSE(fass.Description(Q(u".txt")).isEmpty());  // "plain text document"
    EXPECT_EQ(fass.Description(Q(u".zqxjv")), QString());  // unknown: empty, nothing reported
    EXPECT_EQ(fass.IconNames().size(), 2);

    // Sorting by type name resolves every eligible extension first.
    TFileTypeView view;
    view.Load(Summary(), fass);
    // SetSort itself has to look up .mkv here, which the batch resolved above did not contain.
    view.SetSort(kTypeDescription, false, fass);
    EXPECT_TRUE(fass.Resolved(Q(u".mkv")));
    EXPECT_FALSE(view.Rows()[2].Description.isEmpty());
    // The dot counts towards the length: 15 characters are accepted and 16 are not.
    EXPECT_FALSE(TFileAssociationDetails::Eligible(Q(u".abcdefghijklmno")));  // 16 characters
    EXPECT_TRUE(TFileAssociationDetails::Eligible(Q(u".abcdefghijklmn")));
}

// Categories from the MIME database's media types: what is an archive
// underneath (a document, a package, a library) goes by what it is.
TEST(FileCategories, ByTheMediaTypesOfTheDatabase) {
    // Mixed case covers case folding. .docx, .epub, .jar and .apk are ZIP containers, yet they
    // count as documents, libraries and packages, and the made-up .zzqx falls to Other.
    const std::pair<const char*, TFileCategory> cases[] = {
        {".png", TFileCategory::Images},        {".JPG", TFileCategory::Images},
        {".mkv", TFileCategory::Videos},        {".mp4", TFileCategory::Videos},
        {".mp3", TFileCategory::Audio},         {".flac", TFileCategory::Audio},
        {".pdf", TFileCategory::Documents},     {".docx", TFileCategory::Documents},
        {".odt", TFileCategory::Documents},     {".txt", TFileCategory::Documents},
        {".epub", TFileCategory::Documents},    {".zip", TFileCategory::Archives},
        {".gz", TFileCategory::Archives},       {".tgz", TFileCategory::Archives},
        {".zst", TFileCategory::Archives},      {".7z", TFileCategory::Archives},
        {".so", TFileCategory::Libraries},      {".a", TFileCategory::Libraries},
        {".jar", TFileCategory::Libraries},     {".pyc", TFileCategory::Libraries},
        {".cpp", TFileCategory::SourceCode},    {".h", TFileCategory::SourceCode},
        {".py", TFileCategory::SourceCode},     {".sh", TFileCategory::SourceCode},
        {".rs", TFileCategory::SourceCode},     {".json", TFileCategory::SourceCode},
        {".iso", TFileCategory::DiskImages},    {".qcow2", TFileCategory::DiskImages},
        {".vmdk", TFileCategory::DiskImages},   {".deb", TFileCategory::Packages},
        {".rpm", TFileCategory::Packages},      {".apk", TFileCategory::Packages},
        {".AppImage", TFileCategory::Packages}, {".log", TFileCategory::Other},
        {".zzqx", TFileCategory::Other},        {"", TFileCategory::Other},
    };
    TFileAssociationDetails fass;
    QStringList extensions;
    for (const auto& [extension, category] : cases)
        extensions.append(QString::fromLatin1(extension));
    // Resolving comes first, in one batch, since a category is known only after the type was
    // looked up.
    fass.Resolve(extensions);
    for (const auto& [extension, category] : cases)
        EXPECT_EQ(CategoryName(fass.Category(QString::fromLatin1(extension))),
                  CategoryName(category))
            << extension;
}

TEST(FileTypeView, GroupsByCategoryAndBack) {
    TExtensionSummary summary;
    // .mkv and .mp4 share a category, so grouping must add them up: 5000 + 1500 = 6500 bytes, 4096
    // + 8192 = 12288 allocated, 1 + 3 = 4 files and 50 + 15 = 65 % of the size.
    summary.ExtSizes = {{u".mkv", 5000, 4096, 1, 50, 10},
                        {u".txt", 3000, 40960, 7, 30, 60},
                        {u".mp4", 1500, 8192, 3, 15, 20},
                        {u"", 500, 4096, 2, 5, 10}};
    TFileAssociationDetails fass;
    TFileTypeView view;
    TSizeFormat format;
    format.locale = QLocale::c();
    view.Load(summary, fass);
    // Each extension row says its category once its type is known.
    EXPECT_EQ(view.CellText(view.Rows()[0], kTypeCategory, format, fass), QString());
    EXPECT_EQ(view.CellText(view.Rows()[3], kTypeCategory, format, fass), Q(u"Other"));
    // Grouping resolves the types itself; the .mkv row still had no category just before this
    // call.
    view.SetGroupByCategory(true, fass);
    ASSERT_EQ(view.Rows().size(), 3u);  // Videos, Documents, Other: largest first
    const TFileTypeRow& videos = view.Rows()[0];
    EXPECT_TRUE(videos.IsCategory);
    EXPECT_EQ(videos.Size, 6500u);
    EXPECT_EQ(videos.Allocated, 12288u);
    EXPECT_EQ(videos.Files, 4);
    EXPECT_EQ(videos.Members, (QStringList{".mkv", ".mp4"}));
    EXPECT_EQ(view.CellText(videos, kTypeDescription, format, fass), Q(u"Videos"));
    EXPECT_EQ(view.CellText(videos, kTypeExtension, format, fass), Q(u".mkv .mp4"));
    EXPECT_EQ(view.CellText(videos, kTypePercent, format, fass), Q(u"65.0 %"));
    EXPECT_EQ(view.CellText(view.Rows()[2], kTypeDescription, format, fass), Q(u"Other"));
    EXPECT_TRUE(view.HeaderClick(kTypeCategory, fass));  // ascending: the list's order
    EXPECT_EQ(view.Rows()[1].Category, TFileCategory::Documents);
    EXPECT_TRUE(view.HeaderClick(kTypeAllocated, fass));
    EXPECT_EQ(view.Rows()[0].Category, TFileCategory::Documents);

    // Leaving the grouping brings back the extension rows and keeps the types that were found
    // meanwhile.
    view.SetGroupByCategory(false, fass);
    EXPECT_EQ(view.Rows().size(), 4u);
    EXPECT_EQ(view.Rows()[0].Extension, Q(u".txt"));  // the sort stays
    EXPECT_EQ(view.CellText(view.Rows()[0], kTypeCategory, format, fass), Q(u"Documents"));
    EXPECT_TRUE(view.HeaderClick(kTypeCategory, fass));
    EXPECT_EQ(view.Rows()[0].Category, TFileCategory::Videos);
    EXPECT_EQ(view.Rows()[3].Extension, Q(u""));
}

TEST(HlsColour, WindowsScaleConversionsAndLuminance) {
    struct Case {
        uint32_t colour;
        int hue, luminance, saturation;
    };
    // Hue, luminance and saturation run from 0 to 240, so a third of the colour circle is 80, and
    // yellow lies at 40, halfway between red and green. Greys are given hue 160 and saturation 0.
    const Case cases[] = {
        {0x0000FF, 0, 120, 240},    // red (0xBBGGRR)
        {0x00FF00, 80, 120, 240},   // green
        {0xFF0000, 160, 120, 240},  // blue
        {0xFFFFFF, 160, 240, 0},    // white: no hue
        {0x000000, 160, 0, 0},     {0x7F7F7F, 160, 120, 0}, {0x00FFFF, 40, 120, 240},  // yellow
    };
    for (const auto& c : cases) {
        const THls hls = ColorRGBToHLS(c.colour);
        EXPECT_EQ(hls.Hue, c.hue) << std::hex << c.colour;
        EXPECT_EQ(hls.Luminance, c.luminance) << std::hex << c.colour;
        EXPECT_EQ(hls.Saturation, c.saturation) << std::hex << c.colour;
        EXPECT_EQ(ColorHLSToRGB(hls), c.colour) << std::hex << c.colour;
    }
    EXPECT_EQ(ScaleLuminance(0x0000FF, 0.5), 0x000080u);
    EXPECT_EQ(ScaleLuminance(0x0000FF, 0.0), 0x000000u);
    EXPECT_EQ(ScaleLuminance(0x0000FF, 3.0), 0xFFFFFFu);  // channels limited to 255
    EXPECT_EQ(GreyOf(0x0000FF), 0x4C4C4Cu);
    // False darkens each channel by 16, so 0xFF becomes 0xEF. True lightens by 16 up to 255: 0x08
    // becomes 0x18, while 0xF0 and 0xFF both end at 0xFF.
    EXPECT_EQ(SortColumnBackground(0xFFFFFF, false), 0xEFEFEFu);
    EXPECT_EQ(SortColumnBackground(0x08F0FF, true), 0x18FFFFu);  // 0.3 × 255 rounds to 76
}

}  // namespace
}  // namespace plenova
