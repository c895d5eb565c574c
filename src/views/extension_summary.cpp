/*
 * Totals files by extension over all stores and ranks the extensions by size. Each record that
 * passes the filters is added to the entry its key points to; the entries are then sorted by key,
 * given their percentages and sorted again by size, and the top list is read off the result.
 */
#include "views/extension_summary.h"

#include <algorithm>
#include <unordered_map>

#include "engine/saturating.h"
#include "filter/filter_match.h"
#include "views/file_extension.h"
#include "views/size_format.h"

namespace plenova {

namespace {

constexpr size_t kMaxKeyLength = 15;
constexpr size_t kMaxKeys = 10000;
constexpr size_t kTop = 12;

}  // namespace

// Returns an empty key for a name without an extension or with one over 15 units, so such files
// share one entry. Only A to Z are lowered; other letters keep their case and form separate keys.
std::u16string ExtensionKey(std::u16string_view name) {
    const std::u16string_view extension = ExtensionOf(name);
    if (extension.empty() || extension.size() > kMaxKeyLength) return {};
    std::u16string key(extension);
    for (auto& c : key)
        if (c >= u'A' && c <= u'Z') c += 32;
    return key;
}

TExtensionSummary BuildExtensionSummary(const TNTFS_FILES_ARRAY& stores,
                                        const TFilters_AND& include, const TFilters_AND& exclude,
                                        bool fullpath) {
    // Key -> position in totals; a hash finds a key faster than a sorted list.
    std::unordered_map<std::u16string, size_t> index;
    std::vector<TExtensionTotal> totals;
    // Taken from the root records, not from the files that pass the filters, so with a filter set
    // the percentages need not add up to 100.
    uint64_t wholeSize = 0, wholeAllocated = 0;
    for (const auto& store : stores) {
        if (store->MFTRoot) {
            AddSaturating(wholeSize, store->MFTRoot->SubFoldersTotSize);
            AddSaturating(wholeAllocated, store->MFTRoot->SubFoldersTotSizeAlloc);
        }
        TMatchContext context;
        context.separator = store->FPathSeparator;
        for (const TMFT_RECORD* r : store->FFileList) {
            if (!r || r->Filtered || r->Deleted || r->IsFolder()) continue;
            // An empty include list lets every file through, and an empty exclude list drops none.
            if (!include.empty() &&
                !MatchRecord(*r, include, fullpath, TSizeTerms::Evaluated, context))
                continue;
            if (!exclude.empty() &&
                MatchRecord(*r, exclude, fullpath, TSizeTerms::Evaluated, context))
                continue;
            std::u16string key = ExtensionKey(r->Name());
            auto found = index.find(key);
            if (found == index.end()) {
                // Once 10000 keys exist, files with a new extension are counted under the empty
                // key, while known extensions go on growing.
                if (index.size() > kMaxKeys - 1) key.clear();
                found = index.try_emplace(key, totals.size()).first;
                // The position equals totals.size() only if the key was just inserted; an empty
                // key that already existed keeps its entry.
                if (found->second == totals.size()) totals.push_back({key});
            }
            TExtensionTotal& t = totals[found->second];
            AddSaturating(t.Size, r->FileSize);
            // A flagged record still counts towards size and number of files, just not towards
            // allocated space.
            if (!r->DoNotCountFlag) AddSaturating(t.Allocated, r->AllocSize);
            ++t.Files;
        }
    }
    TExtensionSummary summary;
    summary.ExtSizes.reserve(totals.size());
    // Equal sizes keep key order, so the top twelve do not depend on the
    // order records were met in.
    std::sort(totals.begin(), totals.end(), [](const TExtensionTotal& a, const TExtensionTotal& b) {
        return a.extension < b.extension;
    });
    for (auto& t : totals) {
        t.PercentOfSize = Percentage(static_cast<double>(t.Size), static_cast<double>(wholeSize));
        t.PercentOfAllocated =
            Percentage(static_cast<double>(t.Allocated), static_cast<double>(wholeAllocated));
        summary.ExtSizes.push_back(std::move(t));
    }
    // Must be stable to keep the key order made above: a, b and c with sizes 5, 9 and 5 come out
    // as b, a, c.
    std::stable_sort(
        summary.ExtSizes.begin(), summary.ExtSizes.end(),
        [](const TExtensionTotal& a, const TExtensionTotal& b) { return a.Size > b.Size; });
    // The list has twelve entries whatever was found: with three extensions, nine places hold "*".
    for (size_t i = 0; i < kTop; ++i)
        summary.ExtSizesTop12.push_back(i < summary.ExtSizes.size() ? summary.ExtSizes[i].extension
                                                                    : u"*");
    return summary;
}

}  // namespace plenova
