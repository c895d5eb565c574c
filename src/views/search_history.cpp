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

// The text the markup stands for, and where each of its characters starts
// in the markup (an escaped "<" takes two units there, tags none). Matches
// are searched in the text, so they can never meet a tag or half an escape.
struct TMarkupText {
    QString plain;
    std::vector<int> at;

    explicit TMarkupText(const QString& markup) {
        for (int i = 0; i < markup.size(); ++i) {
            if (markup[i] == u'<') {
                if (i + 1 < markup.size() && markup[i + 1] == u'<') {
                    Add(u'<', i++);
                    continue;
                }
                const int end = markup.indexOf(u'>', i + 1);
                if (end >= 0) {
                    i = end;
                    continue;
                }
            }
            Add(markup[i], i);
        }
    }
    void Add(QChar c, int position) {
        plain += c;
        at.push_back(position);
    }
    // The markup range of the text's characters start .. start + length - 1.
    std::pair<int, int> Range(int start, int length) const {
        const int last = start + length - 1;
        const int end = at[static_cast<size_t>(last)] + (plain[last] == u'<' ? 2 : 1);
        return {at[static_cast<size_t>(start)], end - at[static_cast<size_t>(start)]};
    }
};

QString Wrap(const QString& markup, int start, int length, THighlightTheme theme) {
    return markup.left(start) + QStringLiteral("<B>") + ColourTag(theme) +
           markup.mid(start, length) + QStringLiteral("<b><color>") + markup.mid(start + length);
}

// Folded position of fragment in text from `from`, or -1.
int FoldedIndexOf(const QString& text, const QString& fragment, int from) {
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

void TSearchHistory::ResetSearchHistory() {
    FItems = {FClearEntry};
}

void TSearchHistory::Add(const QString& text) {
    const QString entry = text.trimmed();
    if (entry.isEmpty()) return;
    const int at = FItems.indexOf(entry);
    if (at == 0) return;
    if (at > 0 && !IsClearEntry(at)) FItems.removeAt(at);
    FItems.insert(0, entry);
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
    QString markup = text;
    markup.replace(u'<', QStringLiteral("<<"));
    auto wrap = [&](int start, int length) {
        const auto [from, size] = TMarkupText(markup).Range(start, length);
        markup = Wrap(markup, from, size, theme);
    };
    for (const TFilters_OR& group : search) {
        for (const TFilterItem& item : group) {
            if (!item.regex) continue;
            if (const auto match = item.regex->Find(text.toStdU16String());
                match && match->second > 0)
                wrap(static_cast<int>(match->first), static_cast<int>(match->second));
        }
    }
    for (const QString& fragment : fragments) {
        if (fragment.isEmpty()) continue;
        for (int from = 0;;) {
            const int at = FoldedIndexOf(text, fragment, from);
            if (at < 0) break;
            from = at + static_cast<int>(fragment.size());
            const QString matched = text.mid(at, fragment.size());
            if (std::any_of(matched.begin(), matched.end(),
                            [](QChar c) { return IsRightToLeft(c.unicode()); }))
                continue;
            wrap(at, static_cast<int>(fragment.size()));
        }
    }
    return markup;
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
        flush();
        tokens.push_back({true, markup.mid(i + 1, end - i - 1)});
        i = end;
    }
    flush();
    return tokens;
}

}  // namespace plenova
