// Applying include and exclude filters to a whole store.
#include "filter/filter_results.h"

#include <vector>

#include "filter/filter_match.h"
#include "filter/filter_parse.h"

namespace plenova {

namespace {

bool IsBlank(std::u16string_view text) {
    return text.find_first_not_of(u' ') == std::u16string_view::npos;
}

// Path matching needs every record's full path. Walking the tree depth first
// keeps the path current in one buffer (a name appended on the way down, cut
// off on the way up) instead of building it from the ancestors per record.
// False, with nothing judged for sure, when some record is not reachable from
// a root; the caller then judges record by record.
template <typename Judge>
bool JudgeInTreeOrder(TNTFS_FILES& store, TMatchContext& context, Judge&& judge) {
    store.LayOutAllChildren();
    context.pathGiven = true;
    std::u16string& path = context.path;
    const char16_t sep = context.separator;
    struct Level {
        PMFT_RECORD rec;
        size_t next;  // next child to visit
        size_t base;  // length of the path up to and including this folder
    };
    std::vector<Level> stack;
    size_t listed = 0, visited = 0;
    auto visit = [&](PMFT_RECORD rec, size_t parentLength) {
        path.resize(parentLength);
        path.append(rec->Name());
        if (rec->IsFolder() && (path.empty() || path.back() != sep)) path.push_back(sep);
        judge(*rec);
        ++visited;
        if (!rec->Children().empty()) stack.push_back({rec, 0, path.size()});
    };
    for (PMFT_RECORD rec : store.FFileList) {
        if (!rec) continue;
        ++listed;
        if (rec->ParentMFTRec) continue;
        visit(rec, 0);
        while (!stack.empty()) {
            Level& level = stack.back();
            if (level.next == level.rec->Children().size()) {
                stack.pop_back();
                continue;
            }
            const size_t base = level.base;
            visit(level.rec->Children()[level.next++], base);  // may grow the stack
        }
    }
    for (PMFT_RECORD rec : store.FFileList)
        if (rec) rec->ClearChildren();  // the layout served this walk only
    context.pathGiven = false;
    return visited == listed;
}

}  // namespace

void FilterResults(TNTFS_FILES& store, std::u16string_view FilterInclude,
                   std::u16string_view FilterExclude, bool ForceFilterFlag, bool FilterFullPath,
                   bool /*FoldersOnlyFlag*/) {
    if (!ForceFilterFlag && IsBlank(FilterInclude) && IsBlank(FilterExclude)) return;
    bool fullpath = FilterFullPath;
    TFilters_AND include, exclude;
    ParseFilter(FilterInclude, include, fullpath);
    ParseFilter(FilterExclude, exclude, fullpath);

    TMatchContext context;
    context.separator = store.FPathSeparator;
    auto judge = [&](TMFT_RECORD& rec) {
        rec.Filtered = !MatchRecord(rec, include, fullpath, TSizeTerms::Evaluated, context);
        // Size terms of an exclude filter judge files; folder totals are not
        // known at this point.
        if (!rec.Filtered && !exclude.empty())
            rec.Filtered = MatchRecord(rec, exclude, fullpath, TSizeTerms::FilesOnly, context);
    };
    if (!fullpath || !JudgeInTreeOrder(store, context, judge)) {
        context.pathGiven = false;
        for (PMFT_RECORD rec : store.FFileList)
            if (rec) judge(*rec);
    }
    // A folder stays visible when anything inside it does. A walk up stops at
    // a folder already visible: its own walk covers (or covered) the rest.
    for (PMFT_RECORD rec : store.FFileList) {
        if (!rec || rec->Filtered) continue;
        for (PMFT_RECORD a = rec->ParentMFTRec; a && a->Filtered; a = a->ParentMFTRec)
            a->Filtered = false;
    }
}

}  // namespace plenova
