// Highlight markup: built for a name and a search, then tokenised.
#include "filter/filter_parse.h"
#include "fuzz_util.h"
#include "views/search_history.h"

using namespace plenova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitOnce();
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The raw input is tokenised first, so tags that Highlight would not produce are reached too.
    TokenizeMarkup(input);
    // The first line is the name and the rest the search; without a line break the whole input is
    // the name and the search is empty.
    const qsizetype cut = input.indexOf(u'\n');
    const QString name = cut < 0 ? input : input.left(cut);
    const QString search = cut < 0 ? QString() : input.mid(cut + 1);
    TFilters_AND filters;
    bool fullpath = false;
    ParseFilter(search.toStdU16String(), filters, fullpath);
    const QString markup =
        Highlight(name, filters, SearchFragments(filters), THighlightTheme::Light);
    QString plain;
    for (const TMarkupToken& token : TokenizeMarkup(markup))
        if (!token.isTag) plain += token.text;
    if (plain != name) __builtin_trap();  // markup never changes the text
    return 0;
}
