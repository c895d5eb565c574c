/*
 * Checks how a filter text becomes groups of terms: the first index picks the group and the second
 * an alternative within it, so f[1][0] is the first term of the second group. The Parse helpers
 * run ParseFilter and return the groups, one of them also handing back the full-path flag. The
 * tests then read the fields a term fills in: folded text, comparison, flags or regular
 * expression.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "engine/date_time.h"
#include "filter/filter_parse.h"

namespace plenova {
namespace {

TFilters_AND Parse(std::u16string_view text, bool& fullpath) {
    TFilters_AND filters;
    ParseFilter(text, filters, fullpath);
    return filters;
}

TFilters_AND Parse(std::u16string_view text) {
    bool fullpath = false;
    return Parse(text, fullpath);
}

// Date terms hold whole day numbers; the time given here is midnight, so the cast drops no
// fraction.
int32_t Day(int y, int m, int d) {
    return static_cast<int32_t>(EncodeDateTime({y, m, d, 0, 0, 0, 0}));
}

TEST(FilterParse, GroupsTermsAndSeparators) {
    const auto f = Parse(u"*.jpg|*.png >1M");
    ASSERT_EQ(f.size(), 2u);
    ASSERT_EQ(f[0].size(), 2u);
    EXPECT_TRUE(f[0][0].fileextension);
    EXPECT_EQ(f[0][0].filtertext, u"*.jpg");
    EXPECT_EQ(f[0][1].filtertext, u"*.png");
    ASSERT_EQ(f[1].size(), 1u);
    EXPECT_EQ(f[1][0].sizeoptype, kCompareSize);
    EXPECT_EQ(f[1][0].sizeop, kOpGreater);
    EXPECT_EQ(f[1][0].sizebytes, 1048576u);

    for (std::u16string_view text : {u"a | b", u"a|b", u"a |b", u"a| b"}) {
        const auto g = Parse(text);
        ASSERT_EQ(g.size(), 1u);
        ASSERT_EQ(g[0].size(), 2u);
        EXPECT_EQ(g[0][0].filtertext, u"a");
        EXPECT_EQ(g[0][1].filtertext, u"b");
    }
    // The first pass turns "a  |  b" into "a | b", the second into "a| b" and the third into
    // "a|b".
    EXPECT_EQ(NormaliseSeparators(u"a  |  b"), u"a|b");  // one pass each: " | ", " |", "| "
    EXPECT_TRUE(Parse(u"").empty());
    EXPECT_TRUE(Parse(u"    ").empty());
    // A bare star also matches names without a dot, which "*.*" taken literally would not.
    EXPECT_EQ(Parse(u"*.*")[0][0].filtertext, u"*");
}

TEST(FilterParse, QuotedNegatedAndPlainTerms) {
    const auto literal = Parse(u"\"My File\"");
    // The quotes keep the space from splitting the text into two groups, and are themselves
    // dropped.
    ASSERT_EQ(literal.size(), 1u);
    EXPECT_EQ(literal[0][0].filtertext, u"my file");
    EXPECT_FALSE(literal[0][0].NOTFlag);
    const auto negated = Parse(u"!\"my file\"");
    EXPECT_EQ(negated[0][0].filtertext, u"my file");
    EXPECT_TRUE(negated[0][0].NOTFlag);
    const auto quotedBar = Parse(u"\"a|b c\"");
    ASSERT_EQ(quotedBar.size(), 1u);
    EXPECT_EQ(quotedBar[0][0].filtertext, u"a|b c");
    // A literal term is never a comparison.
    EXPECT_EQ(Parse(u"\">1M\"")[0][0].sizeop, kOpNone);
    const auto sales = Parse(u"Sales");
    EXPECT_EQ(sales[0][0].filtertext, u"sales");
    EXPECT_EQ(sales[0][0].sizeop, kOpNone);
}

TEST(FilterParse, Comparisons) {
    struct Case {
        std::u16string text;
        int32_t type, op;
        uint64_t bytes;
        int32_t date;
    };
    const int32_t today = LocalToday();
    // Size units are powers of 1024: 1.5G is 1.5 * 1,073,741,824 = 1,610,612,736. A number added
    // to a date counts days, so 2024.02.29+2 passes 1 March and gives 2 March. Of bytes and date,
    // the one a comparison does not use stays 0.
    const Case cases[] = {
        {u">=1.5G", kCompareSize, kOpGreaterEqual, 1610612736, 0},
        {u"<10KB", kCompareSize, kOpLess, 10240, 0},
        {u"s=0", kCompareSize, kOpEqual, 0, 0},
        {u"A>4k", kCompareAllocated, kOpGreater, 4096, 0},
        {u"namelen>=100", kCompareNameLength, kOpGreaterEqual, 100, 0},
        {u"PATHLEN<260", kComparePathLength, kOpLess, 260, 0},
        {u"DupCount>2", kCompareDupCount, kOpGreater, 2, 0},
        {u"dupsize>1T", kCompareDupSize, kOpGreater, 1099511627776ull, 0},
        {u">2024/01/31", kCompareDate, kOpGreater, 0, Day(2024, 1, 31)},
        {u">2024-01-31", kCompareDate, kOpGreater, 0, Day(2024, 1, 31)},
        {u"<=2024.02.29+2", kCompareDate, kOpLessEqual, 0, Day(2024, 3, 2)},
        {u"<TODAY-7", kCompareDate, kOpLess, 0, today - 7},
        {u"=today", kCompareDate, kOpEqual, 0, today},
        // Found by fuzzing: a size beyond 64 bits is held at the largest value.
        {u">" + std::u16string(60, u'5') + u"T", kCompareSize, kOpGreater, UINT64_MAX, 0},
    };
    for (const auto& c : cases) {
        const auto f = Parse(c.text);
        ASSERT_EQ(f.size(), 1u);
        const TFilterItem& item = f[0][0];
        // Narrowing each unit to char loses nothing here, as the texts are plain ASCII.
        const std::string what(c.text.begin(), c.text.end());
        EXPECT_EQ(item.sizeoptype, c.type) << what;
        EXPECT_EQ(item.sizeop, c.op) << what;
        EXPECT_EQ(item.sizebytes, c.bytes) << what;
        EXPECT_EQ(item.sodate, c.date) << what;
    }
    // Not comparisons: they stay plain terms.
    for (std::u16string_view text : {u">2024/13/01", u">2023-02-29", u">abc", u">-5", u"size"}) {
        // Month 13 and 29 February 2023 do not exist, and "size" has no operator; such a text
        // still yields a term, so f[0][0] can be read.
        const auto f = Parse(text);
        EXPECT_EQ(f[0][0].sizeop, kOpNone) << std::string(text.begin(), text.end());
    }
}

// The window runs in the user's locale (Qt sets it): a comma locale's
// decimal separator is read, and so is ".", whatever the C library's
// conversion would make of them.
TEST(FilterParse, NumbersInACommaLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    const auto comma = Parse(u">1,5G");
    const auto point = Parse(u">1.5G");
    // The locale belongs to the whole process, so it is put back right after parsing, before
    // another test can run under it.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(comma[0][0].sizebytes, 1610612736u);
    EXPECT_EQ(point[0][0].sizebytes, 1610612736u);
}

TEST(FilterParse, FlagTerms) {
    const auto folders = Parse(u"=folders");
    EXPECT_TRUE(folders[0][0].foldersonly);
    EXPECT_EQ(folders[0][0].sizeop, kOpNone);
    const auto notFolders = Parse(u"!=Folder");
    EXPECT_TRUE(notFolders[0][0].foldersonly);
    EXPECT_TRUE(notFolders[0][0].NOTFlag);
    EXPECT_TRUE(Parse(u"=FILES")[0][0].filesonly);
    EXPECT_TRUE(Parse(u"=dup")[0][0].dupsonly);
    EXPECT_TRUE(FoldersOnlyFilterActive(u"*.txt =folders", false));
    // Negated, the term asks for anything but folders, so it does not make a folders-only filter.
    EXPECT_FALSE(FoldersOnlyFilterActive(u"!=folders", false));
    EXPECT_FALSE(FoldersOnlyFilterActive(u"", false));
}

TEST(FilterParse, PathTermsCarryTheFullPathFlag) {
    bool fullpath = false;
    const auto docs = Parse(u"docs\\*.txt", fullpath);
    EXPECT_TRUE(fullpath);
    EXPECT_TRUE(docs[0][0].backslash);
    // The star in front lets the folder stand anywhere in the path. Below, *.txt keeps its form,
    // while report* and a?c are opened at both ends and so match inside a name.
    EXPECT_EQ(docs[0][0].filtertext, u"*docs\\*.txt");
    EXPECT_EQ(Parse(u"*.txt", fullpath)[0][0].filtertext, u"*.txt");
    EXPECT_EQ(Parse(u"report*", fullpath)[0][0].filtertext, u"*report*");
    EXPECT_EQ(Parse(u"a?c", fullpath)[0][0].filtertext, u"*a?c*");
    // Raised by the first text and still set after three without a path term: ParseFilter switches
    // the flag on but does not clear it.
    EXPECT_TRUE(fullpath);

    // On Linux paths "/" names a path too, except as a first character.
    bool slash = false;
    const auto linux = Parse(u"home/ann", slash);
    EXPECT_TRUE(slash);
    EXPECT_TRUE(linux[0][0].backslash);
    bool regexFlag = false;
    Parse(u"/^a/", regexFlag);
    EXPECT_FALSE(regexFlag);
}

TEST(FilterParse, RegularExpressions) {
    const auto f = Parse(u"/^IMG_\\d+/");
    ASSERT_TRUE(f[0][0].regex.has_value());
    EXPECT_TRUE(f[0][0].regex->Search(u"img_2041.jpg"));
    EXPECT_FALSE(f[0][0].regex->Search(u"my_img_2041.jpg"));
    const auto quoted = Parse(u"/\"a b\"/");
    ASSERT_TRUE(quoted[0][0].regex.has_value());
    // The quotes hold the space together and are not part of the expression, since this text
    // matches without any.
    EXPECT_TRUE(quoted[0][0].regex->Search(u"xA By"));
    const auto invalid = Parse(u"/([/");
    // An expression that does not compile becomes a plain term, slashes included.
    EXPECT_FALSE(invalid[0][0].regex.has_value());
    EXPECT_EQ(invalid[0][0].filtertext, u"/([/");
}

}  // namespace
}  // namespace plenova
