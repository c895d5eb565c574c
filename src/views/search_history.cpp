#include "views/search_history.h"

#include <algorithm>

#include "engine/name_fold.h"

namespace plenova {

namespace {

constexpr int kWrapLength = 28;  // the tags around a highlighted match

QString ColourTag(THighlightTheme theme) {
    return theme == THighlightTheme::Light ? QStringLiteral("<color $ff3838>")
                                           : QStringLiteral("<color $ffbe70>");
}

bool IsRightToLeft(char16_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

// The markup with every character of a tag blanked (same length), so that
// searches never match inside tags.
QString MaskTags(const QString& markup) {
    QString masked = markup;
    for (int i = 0; i < markup.size(); ++i) {
        if (markup[i] != u'<') continue;
        if (i + 1 < markup.size() && markup[i + 1] == u'<') {
            ++i;  // a literal "<"
            continue;
        }
        const int end = markup.indexOf(u'>', i);
        if (end < 0) break;
        for (int k = i; k <= end; ++k)
            masked[k] = u' ';
        i = end;
    }
    return masked;
}

// Widens a match so that it never splits an escaped "<<": in a run of "<"
// in the masked markup (tags are blanks there) every pair is one literal.
void AlignToEscapes(const QString& masked, int& start, int& length) {
    auto runStart = [&](int pos) {
        while (pos > 0 && masked[pos - 1] == u'<')
            --pos;
        return pos;
    };
    if (start < masked.size() && masked[start] == u'<' && (start - runStart(start)) % 2 == 1) {
        --start;
        ++length;
    }
    const int last = start + length - 1;
    if (length > 0 && last < masked.size() && masked[last] == u'<' &&
        (last - runStart(last)) % 2 == 0)
        ++length;
}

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
    for (const TFilters_OR& group : search) {
        for (const TFilterItem& item : group) {
            if (!item.regex) continue;
            const QString masked = MaskTags(markup);
            if (const auto match = item.regex->Find(masked.toStdU16String())) {
                int start = static_cast<int>(match->first),
                    length = static_cast<int>(match->second);
                AlignToEscapes(masked, start, length);
                markup = Wrap(markup, start, length, theme);
            }
        }
    }
    for (const QString& fragment : fragments) {
        for (int from = 0;;) {
            const QString masked = MaskTags(markup);
            const int at = FoldedIndexOf(masked, fragment, from);
            if (at < 0) break;
            int start = at, length = static_cast<int>(fragment.size());
            AlignToEscapes(masked, start, length);
            const QString matched = markup.mid(start, length);
            if (std::any_of(matched.begin(), matched.end(),
                            [](QChar c) { return IsRightToLeft(c.unicode()); })) {
                from = start + length;
                continue;
            }
            markup = Wrap(markup, start, length, theme);
            from = start + length + kWrapLength;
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
