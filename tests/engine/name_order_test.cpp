#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/name_fold.h"
#include "engine/name_sort.h"
#include "engine/store_builder.h"

namespace plenova {
namespace {

using testing::StoreBuilder;

int Sign(int32_t v) {
    return (v > 0) - (v < 0);
}

TEST(NameFold, ComparisonOrders) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    };
    const Case cases[] = {
        {u"apple", u"Zebra", -1},  {u"File_1", u"FileA", -1},  // '_' (95) sorts before every letter
        {u"é", u"E", 0},           {u"ÀÇÉÎÑÕÜÝ", u"aceinouy", 0},
        {u"README", u"readme", 0}, {u"abc", u"abcd", -1},  // a prefix sorts first
        {u"[x]", u"a", -1},        {u"", u"a", -1},
        {nullptr, u"a", -1},       {u"a", nullptr, 1},
        {nullptr, nullptr, 0},     {u"Straße", u"STRASSE", 1},  // ß has no single upper-case letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CompareNames(c.a, c.b)), c.sign)
            << std::string(c.a ? "a" : "nil") << " vs " << (c.b ? "b" : "nil");
        EXPECT_EQ(Sign(CompareNames(c.b, c.a)), -c.sign);
    }
}

TEST(NameFold, FoldedTableValues) {
    const uint16_t* t = NameFoldTable();
    EXPECT_EQ(t[u'A'], u'a');
    EXPECT_EQ(t[u'z'], u'z');
    EXPECT_EQ(t[u'é'], u'e');
    EXPECT_EQ(t[u'Ý'], u'y');
    EXPECT_EQ(t[u'ø'], u'Ø');  // upper case, not among the 51 letters
    EXPECT_EQ(t[u'ж'], u'Ж');  // Cyrillic follows the Unicode upper-case mapping
    EXPECT_EQ(t[u'ÿ'], u'Ÿ');  // ÿ upper-cases to Ÿ, which is not folded
    EXPECT_EQ(t[u'_'], u'_');
    EXPECT_EQ(t[0xD800], 0xD800);
    std::u16string text = u"Ça Va, ÉTÉ";
    FoldText(text);
    EXPECT_EQ(text, u"ca va, ete");
}

TEST(NameFold, FoldingAnUpperCaseTableTouchesOnlyTheAccentsAndAsciiLetters) {
    TFoldTable table = BuildUpcaseTable();
    EXPECT_EQ(table[u'a'], u'A');
    EXPECT_EQ(table[u'é'], u'É');
    TFoldTable folded = table;
    FoldUpcaseTable(folded);
    size_t changed = 0;
    for (size_t c = 0; c < kFoldTableEntries; ++c)
        changed += folded[c] != table[c];
    // a-z and A-Z, the 25 accented capitals and the 25 small letters that
    // upper-case into them (ÿ upper-cases to Ÿ, which is not in the list).
    EXPECT_EQ(folded[u'a'], u'a');
    EXPECT_EQ(folded[u'Z'], u'z');
    EXPECT_EQ(changed, 26u + 26u + 25u + 25u);
}

class FoldTableFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("plenova-fold-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        InitNameFoldTable(folder.string());  // back to the built table
    }
    void WriteUpcase(size_t bytes, uint16_t valueForA) {
        std::ofstream out(folder / "upcase.dat", std::ios::binary);
        for (size_t c = 0; c < bytes / 2; ++c) {
            const uint16_t v = c == u'a' ? valueForA : static_cast<uint16_t>(c);
            out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8));
        }
    }
    std::filesystem::path folder;
};

TEST_F(FoldTableFiles, UpcaseFileOfExactSizeIsTakenUnchanged) {
    WriteUpcase(kFoldTableBytes, 0x1234);
    InitNameFoldTable(folder.string());
    EXPECT_EQ(NameFoldTable()[u'a'], 0x1234);  // not folded afterwards
    EXPECT_EQ(NameFoldTable()[u'A'], u'A');
}

TEST_F(FoldTableFiles, UpcaseFileOfAnyOtherSizeIsIgnored) {
    WriteUpcase(kFoldTableBytes - 2, 0x1234);
    InitNameFoldTable(folder.string());
    EXPECT_EQ(NameFoldTable()[u'a'], u'a');
    EXPECT_EQ(NameFoldTable()[u'A'], u'a');
}

TEST_F(FoldTableFiles, VolumeUpcaseDataReplacesTheTableFolded) {
    std::u16string upcase(kFoldTableEntries, u'\0');
    for (size_t c = 0; c < upcase.size(); ++c)
        upcase[c] = static_cast<char16_t>(c);
    upcase[u'a'] = u'A';
    upcase[u'é'] = u'É';
    upcase[u'q'] = u'Q';
    upcase[u'ж'] = u'ж';  // a volume whose table does not upper-case Cyrillic
    const uint16_t* before = NameFoldTable();
    LoadNameFoldTableFromUpcase(upcase);
    EXPECT_NE(NameFoldTable(), before);  // published aside, old table still readable
    EXPECT_EQ(before[u'A'], u'a');
    EXPECT_EQ(NameFoldTable()[u'é'], u'e');
    EXPECT_EQ(NameFoldTable()[u'Q'], u'q');
    EXPECT_EQ(NameFoldTable()[u'ж'], u'ж');
}

TEST(NameSort, DepthFirstNumberingInNameOrderAcrossStores) {
    StoreBuilder one;
    PMFT_RECORD root = one.Folder(nullptr, u"/data");
    PMFT_RECORD zebra = one.Folder(root, u"Zebra");
    PMFT_RECORD apple = one.File(root, u"apple", 1);
    PMFT_RECORD inner = one.File(zebra, u"inner", 1);
    PMFT_RECORD underscore = one.File(root, u"File_1", 1);
    PMFT_RECORD fileA = one.File(root, u"FileA", 1);
    one.store->CalculateDirSizes(true, false, true, false, false);

    StoreBuilder two;
    PMFT_RECORD root2 = two.Folder(nullptr, u"/other");
    PMFT_RECORD only = two.File(root2, u"x", 1);
    two.store->CalculateDirSizes(true, false, true, false, false);

    int32_t index = 1;
    SetNameSortIndex(one.store->MFTRoot ? one.store->MFTRoot : root, index);
    SetNameSortIndex(root2, index);
    EXPECT_EQ(root->SortNameIndex, 1);
    EXPECT_EQ(apple->SortNameIndex, 2);
    EXPECT_EQ(underscore->SortNameIndex, 3);
    EXPECT_EQ(fileA->SortNameIndex, 4);
    EXPECT_EQ(zebra->SortNameIndex, 5);
    EXPECT_EQ(inner->SortNameIndex, 6);  // children follow their parent
    EXPECT_EQ(root2->SortNameIndex, 7);  // the counter continues in the next store
    EXPECT_EQ(only->SortNameIndex, 8);
    EXPECT_EQ(index, 9);
    // Children are left sorted.
    EXPECT_EQ(root->Children()[0], apple);
    EXPECT_EQ(root->Children()[3], zebra);
}

TEST(NameSort, NamesThatFoldEqualAreNumberedConsecutively) {
    StoreBuilder b;
    PMFT_RECORD root = b.Folder(nullptr, u"/");
    PMFT_RECORD upper = b.File(root, u"Résumé", 1);
    PMFT_RECORD b1 = b.File(root, u"b", 1);
    PMFT_RECORD lower = b.File(root, u"resume", 1);
    b.store->CalculateDirSizes(true, false, true, false, false);
    int32_t index = 0;
    SetNameSortIndex(root, index);
    EXPECT_EQ(std::abs(upper->SortNameIndex - lower->SortNameIndex), 1);
    EXPECT_EQ(b1->SortNameIndex, 1);
    EXPECT_GT(upper->SortNameIndex, b1->SortNameIndex);
    SetNameSortIndex(nullptr, index);  // nothing to number
    EXPECT_EQ(index, 4);
}

TEST(NameSort, MissingRecordsSortAfterPresentOnes) {
    TMFT_RECORD a{};
    EXPECT_TRUE(NameOrderLess(&a, nullptr));
    EXPECT_FALSE(NameOrderLess(nullptr, &a));
    EXPECT_FALSE(NameOrderLess(nullptr, nullptr));
}

}  // namespace
}  // namespace plenova

namespace plenova {
namespace {

// A damaged volume table may fold letters to 0; comparisons must still stop
// at the end of the shorter name.
TEST(NameFold, ComparisonStopsAtTheEndWhateverTheTable) {
    TFoldTable zeros{};
    InstallNameFoldTable(zeros);
    EXPECT_LT(CompareNames(u"ab", u"abcd"), 0);
    EXPECT_GT(CompareNames(u"abcd", u"ab"), 0);
    EXPECT_EQ(CompareNames(u"xy", u"ab"), 0);
    InitNameFoldTable("/nonexistent");  // back to the built table
    EXPECT_LT(CompareNames(u"apple", u"Zebra"), 0);
}

}  // namespace
}  // namespace plenova
