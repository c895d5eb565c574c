/*
 * Decides whether a record passes a parsed filter: all groups must hold, and a group holds when
 * one of its terms does. Each term goes to the name evaluator or the path evaluator, which try the
 * kinds of term in a fixed order and take the first that applies. The full path is built only when
 * a term asks for it, and stays in the caller's TMatchContext for that record's other terms.
 * Pattern text must arrive already folded, as the parser leaves it.
 */
#include "filter/filter_match.h"

#include <cmath>

#include "engine/name_fold.h"
#include "filter/filter_parse.h"

namespace plenova {

namespace {

// Folding used by matching: the name-fold table, with "/" taken as "\" so
// that a path term matches whichever separator a store uses.
struct TFold {
    const uint16_t* table = NameFoldTable();
    uint16_t operator()(char16_t c) const {
        return c == u'/' ? u'\\' : table[static_cast<uint16_t>(c)];
    }
};

// The pattern was folded when the filter was parsed, so only the separator is mapped here.
uint16_t PatternUnit(char16_t c) {
    return c == u'/' ? u'\\' : c;
}

template <typename T>
bool Compare(T value, int32_t op, T against) {
    switch (op) {
        case kOpEqual:
            return value == against;
        case kOpGreater:
            return value > against;
        case kOpGreaterEqual:
            return value >= against;
        case kOpLess:
            return value < against;
        case kOpLessEqual:
            return value <= against;
        default:
            return false;
    }
}

// The reference is to the context's own buffer. MatchRecord must have reset pathBuilt for this
// record first, or an earlier record's path comes back.
const std::u16string& FullPath(const TMFT_RECORD& record, TMatchContext& context) {
    if (!context.pathBuilt) {
        BuildRecordPath(record, context.separator, context.path);
        context.pathBuilt = true;
    }
    return context.path;
}

bool EvaluateComparison(const TFilterItem& item, const TMFT_RECORD& record, TSizeTerms sizes,
                        TMatchContext& context) {
    const bool folder = record.IsFolder();
    switch (item.sizeoptype) {
        case kCompareSize:
        case kCompareAllocated: {
            if (sizes == TSizeTerms::NotEvaluated) return true;
            if (sizes == TSizeTerms::FilesOnly && folder) return false;
            const bool allocated = item.sizeoptype == kCompareAllocated;
            const uint64_t value =
                folder ? (allocated ? record.SubFoldersTotSizeAlloc : record.SubFoldersTotSize)
                       : (allocated ? record.AllocSize : record.FileSize);
            return Compare(value, item.sizeop, item.sizebytes);
        }
        case kCompareDate: {
            // The offset is added before the fraction is cut off, so the term compares local
            // calendar days: 45000.95 at two hours ahead of UTC is 45001.03, day 45001.
            const auto day =
                static_cast<int64_t>(std::trunc(record.ModifiedDate + LocalTimeOffsetDays()));
            return Compare<int64_t>(day, item.sizeop, item.sodate);
        }
        case kCompareNameLength:
            return Compare(uint64_t{record.FilenameLen}, item.sizeop, item.sizebytes);
        case kComparePathLength: {
            const std::u16string& path = FullPath(record, context);
            uint64_t length = path.size();
            if (length > 1 && (path.back() == u'\\' || path.back() == u'/')) --length;
            return Compare(length, item.sizeop, item.sizebytes);
        }
        case kCompareDupCount:
            return Compare(uint64_t(record.DupFiles ? record.DupFiles->dupcount : 0), item.sizeop,
                           item.sizebytes);
        case kCompareDupSize:
            return Compare(record.DupFiles
                               ? uint64_t(record.DupFiles->dupcount) * record.SubFoldersTotSize
                               : 0,
                           item.sizeop, item.sizebytes);
        default:
            return false;
    }
}

bool HasNoExtension(std::u16string_view name) {
    return name.find(u'.') == std::u16string_view::npos;
}

bool EndsWithFolded(std::u16string_view name, std::u16string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const TFold fold;
    const size_t offset = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (fold(name[offset + i]) != PatternUnit(suffix[i])) return false;
    return true;
}

// The flag terms: =folders, =files, =dups. nullopt when the item is none.
std::optional<bool> EvaluateFlags(const TFilterItem& item, const TMFT_RECORD& record,
                                  TSizeTerms sizes) {
    if (item.foldersonly) return sizes == TSizeTerms::NotEvaluated || record.IsFolder();
    if (item.filesonly) return !record.IsFolder();
    if (item.dupsonly) return record.DupFiles != nullptr;
    return std::nullopt;
}

// Comparison items carry no text, so they are settled first. A flag item still holds its text,
// such as =folders, so its test must come before a text search that would look for that word in
// the name.
bool EvaluateByName(const TFilterItem& item, const TMFT_RECORD& record, TSizeTerms sizes,
                    TMatchContext& context) {
    const std::u16string_view name = record.Name();
    if (item.sizeop >= kOpEqual) return EvaluateComparison(item, record, sizes, context);
    if (item.regex) return item.regex->Search(name);
    if (auto flag = EvaluateFlags(item, record, sizes)) return *flag;
    if (item.FilterNoExtension) return HasNoExtension(name);
    if (item.wildcards) return MatchWildcard(item.filtertext, name);
    return FoldedPos(item.filtertext, name) > 0;
}

bool EvaluateByPath(const TFilterItem& item, const TMFT_RECORD& record, TSizeTerms sizes,
                    TMatchContext& context) {
    const std::u16string_view name = record.Name();
    if (item.regex) return item.regex->Search(FullPath(record, context));
    if (auto flag = EvaluateFlags(item, record, sizes)) return *flag;
    if (item.sizeop >= kOpEqual) return EvaluateComparison(item, record, sizes, context);
    // A plain term without a separator cannot reach across two names, so testing each name finds
    // the same as searching the path. Once the path exists, the single search at the end does
    // instead.
    if (!item.wildcards && !item.backslash && !context.pathBuilt) {
        // The names on the way up, without building the path.
        for (const TMFT_RECORD* r = &record; r; r = r->ParentMFTRec)
            if (FoldedPos(item.filtertext, r->Name()) > 0) return true;
        return false;
    }
    // Must precede the wildcard test, since *.txt is a wildcard term too. The star is dropped,
    // leaving .txt, and the name is tested because a folder's path ends with a separator.
    if (item.fileextension)
        return EndsWithFolded(name, std::u16string_view(item.filtertext).substr(1));
    if (item.FilterNoExtension) return HasNoExtension(name);
    if (item.wildcards) return MatchWildcard(item.filtertext, FullPath(record, context));
    return FoldedPos(item.filtertext, FullPath(record, context)) > 0;
}

}  // namespace

void BuildRecordPath(const TMFT_RECORD& record, char16_t separator, std::u16string& out) {
    out.clear();
    constexpr size_t kInlineDepth = 64;
    const TMFT_RECORD* chain[kInlineDepth];
    size_t depth = 0;
    const TMFT_RECORD* top = &record;
    for (; top && depth < kInlineDepth; top = top->ParentMFTRec)
        chain[depth++] = top;
    // A record left over means the loop stopped at 64 entries, not at the root.
    if (top) {
        // Deeper than the inline chain: the rare long way.
        std::vector<const TMFT_RECORD*> all;
        for (const TMFT_RECORD* r = &record; r; r = r->ParentMFTRec)
            all.push_back(r);
        for (size_t i = all.size(); i-- > 0;) {
            if (!out.empty() && out.back() != separator) out.push_back(separator);
            out.append(all[i]->Name());
        }
    } else {
        for (size_t i = depth; i-- > 0;) {
            if (!out.empty() && out.back() != separator) out.push_back(separator);
            out.append(chain[i]->Name());
        }
    }
    if (record.IsFolder() && (out.empty() || out.back() != separator)) out.push_back(separator);
}

// Matches the whole text: the part before the first star unit by unit, then the rest with a mark
// to go back to, and last the stars left over.
bool MatchWildcard(std::u16string_view pattern, std::u16string_view text) {
    const TFold fold;
    size_t p = 0, t = 0;
    while (t < text.size() && (p >= pattern.size() || pattern[p] != u'*')) {
        if (p >= pattern.size() || (PatternUnit(pattern[p]) != fold(text[t]) && pattern[p] != u'?'))
            return false;
        ++p;
        ++t;
    }
    // Only the latest star is marked, as the shortest match of an earlier one leaves the most text
    // for what follows. With *ab on aab, b fails against the second a, matching resumes at index
    // 1, and ab is found.
    size_t markP = 0, markT = 0;
    bool marked = false;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            if (++p == pattern.size()) return true;
            markP = p;
            markT = t + 1;
            marked = true;
        } else if (p < pattern.size() &&
                   (PatternUnit(pattern[p]) == fold(text[t]) || pattern[p] == u'?')) {
            ++p;
            ++t;
        } else {
            if (!marked) return false;
            p = markP;
            t = markT++;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

size_t FoldedPos(std::u16string_view pattern, std::u16string_view text) {
    // An empty pattern counts as absent, not as found at the start.
    if (pattern.empty() || text.size() < pattern.size()) return 0;
    const TFold fold;
    const uint16_t first = PatternUnit(pattern[0]);
    for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        if (fold(text[i]) != first) continue;
        size_t k = 1;
        while (k < pattern.size() && fold(text[i + k]) == PatternUnit(pattern[k]))
            ++k;
        if (k == pattern.size()) return i + 1;
    }
    return 0;
}

// An empty filter passes every record, which is why FilterResults checks that an exclude filter
// has terms before it asks.
bool MatchRecord(const TMFT_RECORD& record, const TFilters_AND& filters, bool fullpath,
                 TSizeTerms sizes, TMatchContext& context) {
    // Forgets the last record's path, unless the caller supplies the current one.
    context.pathBuilt = context.pathGiven;
    for (const TFilters_OR& group : filters) {
        bool any = false;
        for (const TFilterItem& item : group) {
            const bool result = fullpath ? EvaluateByPath(item, record, sizes, context)
                                         : EvaluateByName(item, record, sizes, context);
            // Negation applies to the single term: !a|b passes a record that lacks a or has b.
            if (result != item.NOTFlag) {
                any = true;
                break;
            }
        }
        if (!any) return false;
    }
    return true;
}

}  // namespace plenova
