// The drop-down histories of the search and filter boxes, and the markup
// that shows which parts of a name match the current search.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "filter/filter_types.h"

namespace plenova {

// At most 20 items, the last always the clear entry "<Clear>".
class TSearchHistory {
  public:
    static constexpr int kMaxItems = 20;
    explicit TSearchHistory(QString clearWord = QStringLiteral("Clear"));
    // The clear entry in another word (another language); the items stay.
    void SetClearWord(const QString& clearWord);

    // Empties the list down to the clear entry.
    void ResetSearchHistory();
    // A text entered (already normalised): moved or inserted at the top.
    void Add(const QString& text);
    // An item chosen; returns the text for the edit box, or an empty text when
    // it was the clear entry (which resets the history).
    QString Choose(int index);

    const QStringList& Items() const { return FItems; }
    bool IsClearEntry(int index) const { return index == FItems.size() - 1; }

  private:
    QString FClearEntry;
    QStringList FItems;
};

enum class THighlightTheme { Light, Dark };

// The upper-cased literal fragments of a parsed search: wildcard terms split
// at "*" (terms with "?" give none), other terms whole.
QStringList SearchFragments(const TFilters_AND& search);

// The text as markup ("<" written as "<<"), every match of the search's
// regular expressions (the first each) and of its fragments (folded
// comparison) wrapped in bold and the theme's colour. Matches that include
// right-to-left script stay plain.
QString Highlight(const QString& text, const TFilters_AND& search, const QStringList& fragments,
                  THighlightTheme theme);

// One piece of markup: a run of text, or a tag (its text between the brackets).
struct TMarkupToken {
    bool isTag = false;
    QString text;
};
// Splits markup into runs and tags; "<<" is a literal "<", a "<" without a
// closing ">" is literal too.
std::vector<TMarkupToken> TokenizeMarkup(const QString& markup);

}  // namespace plenova
