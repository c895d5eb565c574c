#include "views/search_history.h"

#include <gtest/gtest.h>

#include "filter/filter_parse.h"

namespace plenova {
namespace {

TFilters_AND Parse(std::u16string_view text) {
    TFilters_AND filters;
    bool fullpath = false;
    ParseFilter(text, filters, fullpath);
    return filters;
}

QString Light(const QString& text, std::u16string_view search) {
    const TFilters_AND filters = Parse(search);
    return Highlight(text, filters, SearchFragments(filters), THighlightTheme::Light);
}

TEST(SearchHistory, MostRecentFirstAtMostTwentyItems) {
    TSearchHistory history;
    for (int i = 1; i <= 25; ++i)
        history.Add(QString("search %1").arg(i));
    ASSERT_EQ(history.Items().size(), 20);
    EXPECT_EQ(history.Items().front().toStdString(), "search 25");
    EXPECT_EQ(history.Items()[18].toStdString(), "search 7");
    EXPECT_EQ(history.Items().back().toStdString(), "<Clear>");
    history.Add("search 10");  // moves to the top
    EXPECT_EQ(history.Items().front().toStdString(), "search 10");
    EXPECT_EQ(history.Items().size(), 20);
    history.Add("   ");  // nothing
    const QString chosen = history.Choose(3);
    EXPECT_EQ(chosen.toStdString(), "search 23");
    EXPECT_EQ(history.Items().front(), chosen);  // a chosen item moves to the top
    EXPECT_TRUE(history.Choose(history.Items().size() - 1).isEmpty());  // the clear entry
    EXPECT_EQ(history.Items().size(), 1);
}

TEST(SearchHistory, HighlightFoldsCaseAndAccents) {
    const QString tagOn = QStringLiteral("<B><color $ff3838>"),
                  tagOff = QStringLiteral("<b><color>");
    EXPECT_EQ(Light("abc ABC Abc", u"abc"),
              tagOn + "abc" + tagOff + " " + tagOn + "ABC" + tagOff + " " + tagOn + "Abc" + tagOff);
    EXPECT_EQ(Light("Été", u"e"), tagOn + "É" + tagOff + "t" + tagOn + "é" + tagOff);
    EXPECT_EQ(Light("abxc", u"a*c"), tagOn + "a" + tagOff + "bx" + tagOn + "c" + tagOff);
    EXPECT_EQ(Light("abc", u"a?c"), "abc");
    EXPECT_EQ(Light("سلام abc", u"سل"), "سلام abc");  // right-to-left script stays plain
    EXPECT_EQ(Light("IMG_2041.jpg", u"/\\d+/"), "IMG_" + tagOn + "2041" + tagOff + ".jpg");
    // A name with brackets stays text; a fragment never matches inside a tag.
    EXPECT_EQ(Light("a<b>.txt", u"b"), "a<<" + tagOn + "b" + tagOff + ">.txt");
    EXPECT_EQ(Light("colour", u"color"), "colour");
    const TFilters_AND dark = Parse(u"x");
    EXPECT_EQ(Highlight("x", dark, SearchFragments(dark), THighlightTheme::Dark),
              "<B><color $ffbe70>x<b><color>");
}

TEST(SearchHistory, MarkupTokens) {
    auto tokens = TokenizeMarkup("<<B>plain <B>bold<b> <color $ff3838>x<color> <open");
    ASSERT_EQ(tokens.size(), 9u);
    EXPECT_FALSE(tokens[0].isTag);
    EXPECT_EQ(tokens[0].text.toStdString(), "<B>plain ");  // "<<" is a literal "<"
    EXPECT_TRUE(tokens[1].isTag);
    EXPECT_EQ(tokens[1].text.toStdString(), "B");
    EXPECT_EQ(tokens[2].text.toStdString(), "bold");
    EXPECT_EQ(tokens[5].text.toStdString(), "color $ff3838");
    EXPECT_EQ(tokens[8].text.toStdString(), " <open");  // no closing bracket: literal
}

// Found by fuzzing: a match ending inside an escaped "<" split the pair, and
// a blank fragment matched inside a tag; either way the markup no longer gave
// back the name.
TEST(SearchHistory, MatchesNeverSplitAnEscapedBracketOrATag) {
    for (const char* search : {"/a.c?/", "/<p/", "/\"</", "<", "\"a* *p\" | \"* <\"", "/\\s/ c"}) {
        TFilters_AND filters;
        bool fullpath = false;
        ParseFilter(QString::fromUtf8(search).toStdU16String(), filters, fullpath);
        const QString name = QStringLiteral("a<\"<p \uFFFD<c");
        QString plain;
        for (const TMarkupToken& token : TokenizeMarkup(
                 Highlight(name, filters, SearchFragments(filters), THighlightTheme::Light)))
            if (!token.isTag) plain += token.text;
        EXPECT_EQ(plain, name) << search;
    }
}

}  // namespace
}  // namespace plenova
