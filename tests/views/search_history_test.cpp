/*
 * Checks the list of recent searches and the markup that highlights matches in names. Search text
 * is parsed into filters, SearchFragments takes the plain pieces out of them, and Highlight puts
 * bold and colour tags round each match. TokenizeMarkup goes the other way and splits markup into
 * tags and text. The last test compares Highlight with a slower second implementation on random
 * names.
 */
#include "views/search_history.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/name_fold.h"
#include "filter/filter_parse.h"

namespace plenova {
namespace {

// Drops the full-path flag that ParseFilter reports; the callers need just the filters.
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
    // The clear entry counts towards the twenty, so nineteen searches remain, 25 down to 7, and
    // index 18 holds 25 - 18 = 7.
    ASSERT_EQ(history.Items().size(), 20);
    EXPECT_EQ(history.Items().front().toStdString(), "search 25");
    EXPECT_EQ(history.Items()[18].toStdString(), "search 7");
    EXPECT_EQ(history.Items().back().toStdString(), "<Clear>");
    // Already in the list, so it moves instead of being added and the size stays at 20.
    history.Add("search 10");  // moves to the top
    EXPECT_EQ(history.Items().front().toStdString(), "search 10");
    EXPECT_EQ(history.Items().size(), 20);
    history.Add("   ");  // nothing
    // The list now starts 10, 25, 24, 23, because the blank text added nothing; index 3 is
    // therefore 23.
    const QString chosen = history.Choose(3);
    EXPECT_EQ(chosen.toStdString(), "search 23");
    EXPECT_EQ(history.Items().front(), chosen);  // a chosen item moves to the top
    // Choosing the last entry gives no search text and empties the list down to that entry itself.
    EXPECT_TRUE(history.Choose(history.Items().size() - 1).isEmpty());  // the clear entry
    EXPECT_EQ(history.Items().size(), 1);
}

TEST(SearchHistory, HighlightFoldsCaseAndAccents) {
    // Upper-case B switches bold on and lower-case b switches it off; a color tag without a value
    // ends the colour.
    const QString tagOn = QStringLiteral("<B><color $ff3838>"),
                  tagOff = QStringLiteral("<b><color>");
    EXPECT_EQ(Light("abc ABC Abc", u"abc"),
              tagOn + "abc" + tagOff + " " + tagOn + "ABC" + tagOff + " " + tagOn + "Abc" + tagOff);
    EXPECT_EQ(Light("Été", u"e"), tagOn + "É" + tagOff + "t" + tagOn + "é" + tagOff);
    // The pieces on both sides of * are marked one by one and what it covers stays plain, while a
    // search with ? marks nothing.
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
    // The single space between "<b>" and the color tag is a token of its own, number 4, which
    // brings the count to nine.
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
        // Has three "<", each doubled in the markup, next to quotes and a character outside ASCII.
        const QString name = QStringLiteral("a<\"<p \uFFFD<c");
        QString plain;
        // Joining the tokens that are not tags undoes the doubling, so the result must be the name
        // again.
        for (const TMarkupToken& token : TokenizeMarkup(
                 Highlight(name, filters, SearchFragments(filters), THighlightTheme::Light)))
            if (!token.isTag) plain += token.text;
        EXPECT_EQ(plain, name) << search;
    }
}

// The markup as tags were once inserted into it one highlight at a time: the
// reference for building it in one pass (which a long name with thousands of
// matches needs; found by fuzzing).
QString HighlightOneAtATime(const QString& text, const TFilters_AND& search,
                            const QStringList& fragments) {
    QString markup = text;
    markup.replace(u'<', QStringLiteral("<<"));
    // Start and length count characters of the plain text, not of the markup. Each call maps them
    // afresh, because the tags of earlier calls have shifted the positions. For the text "a<b" the
    // markup is "a<<b" and chars is 0, 1, 3.
    auto wrap = [&](int start, int length) {
        std::vector<int> chars;  // markup position of each text character, tags skipped
        for (int i = 0; i < markup.size(); ++i) {
            // A "<" that is not doubled opens a tag; i jumps to its ">" and the loop steps past
            // it.
            if (markup[i] == u'<' && markup[i + 1] != u'<') {
                i = markup.indexOf(u'>', i);
                continue;
            }
            chars.push_back(i);
            if (markup[i] == u'<') ++i;
        }
        const int from = chars[start];
        const int last = chars[start + length - 1];
        // A match ending on an escaped bracket must take both halves: marking the "<" in "a<<b"
        // runs from 1 to 3.
        const int end = last + (markup[last] == u'<' ? 2 : 1);
        markup = markup.left(from) + "<B><color $ff3838>" + markup.mid(from, end - from) +
                 "<b><color>" + markup.mid(end);
    };
    for (const TFilters_OR& group : search)
        for (const TFilterItem& item : group)
            if (item.regex)
                if (const auto m = item.regex->Find(text.toStdU16String()); m && m->second > 0)
                    wrap(static_cast<int>(m->first), static_cast<int>(m->second));
    // Positions found in the folded text are used on the original, so this relies on folding
    // keeping the length.
    std::u16string foldedText = text.toStdU16String();
    FoldText(foldedText);
    for (const QString& fragment : fragments) {
        std::u16string f = fragment.toStdU16String();
        FoldText(f);
        // An empty fragment would be found at the same place again and again, and the loop would
        // not end.
        for (size_t from = 0; !f.empty();) {
            const size_t at = foldedText.find(f, from);
            if (at == std::u16string::npos) break;
            // Continues behind the match, so "aa" is marked once in "aaa".
            from = at + f.size();
            wrap(static_cast<int>(at), static_cast<int>(f.size()));
        }
    }
    return markup;
}

TEST(SearchHistory, OnePassMarkupEqualsOneHighlightAtATime) {
    const char16_t alphabet[] = u"aAbé<x ";
    const char16_t* searches[] = {u"a",   u"a b", u"ab | ba", u"/a+/ b",
                                  u"a*b", u"<",   u"/.</ a",  u"/a|b/ x a"};
    // A fixed seed gives the same names on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    for (int round = 0; round < 400; ++round) {
        QString name;
        // Names have 0 to 23 characters, so the empty name is covered too.
        for (int n = rng() % 24; n > 0; --n)
            name += QChar(alphabet[rng() % 7]);
        for (const char16_t* search : searches) {
            const TFilters_AND filters = Parse(search);
            const QStringList fragments = SearchFragments(filters);
            ASSERT_EQ(Highlight(name, filters, fragments, THighlightTheme::Light),
                      HighlightOneAtATime(name, filters, fragments))
                << name.toStdString() << " / " << QString::fromStdU16String(search).toStdString();
        }
    }
}

}  // namespace
}  // namespace plenova
