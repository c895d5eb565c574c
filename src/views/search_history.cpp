/*
 * Keeps the recent texts of a search box and marks in a name what a search matches. TSearchHistory
 * holds its clear entry at the end of FItems through each change, and IsClearEntry goes by that
 * position alone. For the marking, SearchFragments extracts literal pieces from the parsed search;
 * Highlight takes them together with that search, finds the matches and lets TTagPlacement write
 * all tags in one pass. TokenizeMarkup splits such markup into text runs and tags again.
 */
#include "views/search_history.h"

#include <algorithm>
#include <vector>

#include "engine/name_fold.h"

namespace plenova {

namespace {

QString ColourTag(THighlightTheme theme) {
    return theme == THighlightTheme::Light ? QStringLiteral("<color $ff3838>")
                                           : QStringLiteral("<color $ffbe70>");
}

bool IsRightToLeft(char16_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

// Highlights placed between the characters of a text, the markup built once
// at the end. A highlight opens right before its first character and closes
// right after its last, so at a boundary shared by both the closing tags
// come first.
class TTagPlacement {
  public:
    // One counter more than there are characters, as a match may end at the boundary after the
    // last one.
    explicit TTagPlacement(qsizetype length)
        : FCloses(static_cast<size_t>(length) + 1), FOpens(static_cast<size_t>(length) + 1) {}
    void Wrap(qsizetype start, qsizetype length) {
        ++FOpens[static_cast<size_t>(start)];
        ++FCloses[static_cast<size_t>(start + length)];
    }
    // The text must have the length given to the constructor. For "a<b" with the middle character
    // wrapped, the result is a, the open tag, "<<", the close tag, b.
    QString Markup(const QString& text, const QString& open, const QString& close) const {
        QString markup;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            for (uint32_t n = FCloses[static_cast<size_t>(i)]; n > 0; --n)
                markup += close;
            for (uint32_t n = FOpens[static_cast<size_t>(i)]; n > 0; --n)
                markup += open;
            if (i == text.size()) break;
            markup += text[i];
            if (text[i] == u'<') markup += u'<';  // a literal "<" is doubled
        }
        return markup;
    }

  private:
    std::vector<uint32_t> FCloses;  // per boundary
    std::vector<uint32_t> FOpens;
};

// Folded position of fragment in text from `from`, or -1.
int FoldedIndexOf(const QString& text, const QString& fragment, int from) {
    // The table folds one UTF-16 unit to one, so a match is as long as the fragment; Highlight
    // relies on this when it cuts out the match and steps past it.
    const uint16_t* fold = NameFoldTable();
    for (int i = from; i + fragment.size() <= text.size(); ++i) {
        int k = 0;
        while (k < fragment.size() && fold[text[i + k].unicode()] == fold[fragment[k].unicode()])
            ++k;
        if (k == fragment.size()) return i;
    }
    return -1;
}

}  // namespace

TSearchHistory::TSearchHistory(QString clearWord) : FClearEntry(u'<' + clearWord + u'>') {
    ResetSearchHistory();
}

void TSearchHistory::SetClearWord(const QString& clearWord) {
    FClearEntry = u'<' + clearWord + u'>';
    // FItems holds at least the clear entry, so back() is valid and is that entry.
    FItems.back() = FClearEntry;
}

void TSearchHistory::ResetSearchHistory() {
    FItems = {FClearEntry};
}

void TSearchHistory::Add(const QString& text) {
    const QString entry = text.trimmed();
    if (entry.isEmpty()) return;
    const int at = FItems.indexOf(entry);
    if (at == 0) return;
    // The older copy goes first, so a repeated text moves up instead of appearing twice. A typed
    // text equal to the clear entry must not remove that entry from the end.
    if (at > 0 && !IsClearEntry(at)) FItems.removeAt(at);
    FItems.insert(0, entry);
    // A 21st item pushes out the one at index 19, the text unused for longest, and the clear entry
    // slides from 20 back to 19.
    while (FItems.size() > kMaxItems)
        FItems.removeAt(FItems.size() - 2);  // the clear entry stays last
}

QString TSearchHistory::Choose(int index) {
    if (index < 0 || index >= FItems.size()) return {};
    if (IsClearEntry(index)) {
        ResetSearchHistory();
        return {};
    }
    const QString text = FItems[index];
    FItems.move(index, 0);
    return text;
}

QStringList SearchFragments(const TFilters_AND& search) {
    QStringList fragments;
    for (const TFilters_OR& group : search) {
        for (const TFilterItem& item : group) {
            if (item.regex || item.sizeop != kOpNone || item.foldersonly || item.filesonly ||
                item.dupsonly)
                continue;
            const QString text = QString::fromStdU16String(item.filtertext);
            if (item.wildcards) {
                if (text.contains(u'?')) continue;
                // "*.tar*gz" gives ".TAR" and "GZ"; the empty piece before the leading star is
                // skipped.
                for (const QString& part : text.split(u'*', Qt::SkipEmptyParts))
                    fragments << part.toUpper();
            } else if (!text.isEmpty()) {
                fragments << text.toUpper();
            }
        }
    }
    return fragments;
}

QString Highlight(const QString& text, const TFilters_AND& search, const QStringList& fragments,
                  THighlightTheme theme) {
    TTagPlacement tags(text.size());
    for (const TFilters_OR& group : search) {
        for (const TFilterItem& item : group) {
            if (!item.regex) continue;
            // The match is a start and a length; an empty one, as x* can give, has nothing to
            // wrap.
            if (const auto match = item.regex->Find(text.toStdU16String());
                match && match->second > 0)
                tags.Wrap(static_cast<qsizetype>(match->first),
                          static_cast<qsizetype>(match->second));
        }
    }
    for (const QString& fragment : fragments) {
        // An empty fragment would match at from without moving it on, and the loop would not end.
        if (fragment.isEmpty()) continue;
        for (int from = 0;;) {
            const int at = FoldedIndexOf(text, fragment, from);
            if (at < 0) break;
            // Moved on before the right-to-left check, whose continue would otherwise find the
            // same match again forever. Matches of one fragment do not overlap: "AA" in "aaaa" is
            // marked at 0 and 2.
            from = at + static_cast<int>(fragment.size());
            const QString matched = text.mid(at, fragment.size());
            if (std::any_of(matched.begin(), matched.end(),
                            [](QChar c) { return IsRightToLeft(c.unicode()); }))
                continue;
            tags.Wrap(at, fragment.size());
        }
    }
    return tags.Markup(text, QStringLiteral("<B>") + ColourTag(theme),
                       QStringLiteral("<b><color>"));
}

std::vector<TMarkupToken> TokenizeMarkup(const QString& markup) {
    std::vector<TMarkupToken> tokens;
    QString run;
    auto flush = [&] {
        if (!run.isEmpty()) tokens.push_back({false, run});
        run.clear();
    };
    for (int i = 0; i < markup.size(); ++i) {
        if (markup[i] != u'<') {
            run += markup[i];
            continue;
        }
        // Tested before the search for a closing bracket, or the doubled "<" of a name could be
        // taken for a tag.
        if (i + 1 < markup.size() && markup[i + 1] == u'<') {
            run += u'<';
            ++i;
            continue;
        }
        const int end = markup.indexOf(u'>', i + 1);
        if (end < 0) {
            run += u'<';
            continue;
        }
        // The text before the tag goes out first, which keeps the tokens in markup order.
        flush();
        tokens.push_back({true, markup.mid(i + 1, end - i - 1)});
        i = end;
    }
    flush();
    return tokens;
}

}  // namespace plenova
