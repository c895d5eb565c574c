#include "views/duplicates.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/name_fold.h"

namespace plenova {

namespace {

constexpr double kSameTime = 0.00001;  // days, 0.864 seconds

uint64_t Contents(const TMFT_RECORD& r) {
    return static_cast<uint64_t>(r.SubFoldersNumFiles()) +
           static_cast<uint64_t>(r.SubFoldersNumDirs());
}

}  // namespace

std::u16string NormalizeDuplicateName(std::u16string_view name) {
    std::u16string folded(name);
    FoldText(folded);
    const size_t dot = folded.rfind(u'.');
    const std::u16string extension =
        dot == std::u16string::npos ? std::u16string() : folded.substr(dot);
    std::u16string rest = dot == std::u16string::npos ? folded : folded.substr(0, dot);
    if (rest.size() > 3 && rest.back() == u')') {
        const size_t open = rest.rfind(u'(');
        if (open != std::u16string::npos && open > 0 && rest[open - 1] == u' ') {
            const std::u16string_view digits(rest.data() + open + 1, rest.size() - open - 2);
            const bool integer = !digits.empty() && digits.size() < 10 &&
                                 std::all_of(digits.begin(), digits.end(),
                                             [](char16_t c) { return c >= u'0' && c <= u'9'; });
            if (integer && std::stol(std::string(digits.begin(), digits.end())) > 0)
                rest.resize(open - 1);
        }
    }
    static constexpr std::u16string_view kCopy = u" - copy";
    if (rest.size() >= kCopy.size() &&
        std::u16string_view(rest).substr(rest.size() - kCopy.size()) == kCopy)
        rest.resize(rest.size() - kCopy.size());
    return rest + extension;
}

bool DuplicateOrderLess(const TMFT_RECORD* a, const TMFT_RECORD* b) {
    if (!a || !b) return a && !b;
    if (const int32_t byName = CompareNames(a->Filename, b->Filename); byName != 0)
        return byName < 0;
    if (a->SubFoldersTotSize != b->SubFoldersTotSize)
        return a->SubFoldersTotSize > b->SubFoldersTotSize;
    if (Contents(*a) != Contents(*b)) return Contents(*a) > Contents(*b);
    if (std::abs(a->ModifiedDate - b->ModifiedDate) > kSameTime)
        return a->ModifiedDate > b->ModifiedDate;
    return a->SortNameIndex < b->SortNameIndex;
}

namespace {

// A record in the sort: the first four folded units of its name packed so
// that comparing the numbers compares those units the way CompareNames
// does. "Clean" when no unit folds to what the end of a name folds to; only
// then can two different prefixes decide the order alone.
struct TDuplicateSortEntry {
    uint64_t prefix;
    bool clean;
    PMFT_RECORD record;
};

TDuplicateSortEntry SortEntry(PMFT_RECORD r) {
    const uint16_t* fold = NameFoldTable();
    const uint16_t end = fold[0];
    uint64_t prefix = 0;
    bool clean = true;
    const std::u16string_view name = r->Name();
    for (size_t i = 0; i < 4; ++i) {
        const uint16_t v = i < name.size() ? fold[static_cast<uint16_t>(name[i])] : end;
        if (i < name.size() && v == end) clean = false;
        prefix = (prefix << 16) | v;
    }
    return {prefix, clean, r};
}

bool SortEntryLess(const TDuplicateSortEntry& a, const TDuplicateSortEntry& b) {
    if (a.clean && b.clean && a.prefix != b.prefix) return a.prefix < b.prefix;
    return DuplicateOrderLess(a.record, b.record);
}

// Whether r continues previous's run, names aside.
bool SameAmounts(const TMFT_RECORD& r, const TMFT_RECORD& previous, bool matchDates) {
    return r.SubFoldersTotSize == previous.SubFoldersTotSize &&
           r.SubFoldersNumFiles() == previous.SubFoldersNumFiles() &&
           r.SubFoldersNumDirs() == previous.SubFoldersNumDirs() &&
           !(r.SubFoldersTotSize == 0 && r.SubFoldersTotSizeAlloc == 0) &&
           (!matchDates || std::abs(r.ModifiedDate - previous.ModifiedDate) < kSameTime);
}

std::u16string DuplicateKey(const TMFT_RECORD& r) {
    return NormalizeDuplicateName(r.Name().substr(0, 1024));
}

}  // namespace

void LocateDuplicates(TNTFS_FILES_ARRAY& stores, TDuplicateMethod method,
                      const std::function<void(int)>& progress, const std::atomic<bool>* cancel) {
    if (stores.empty() || method == kDupNone || stores.front()->DuplicatesLocatedMethod == method)
        return;
    TNTFS_FILES& first = *stores.front();
    // Groups of an earlier method are released below: until this pass has
    // ended, no method's groups are complete.
    first.DuplicatesLocatedMethod = kDupNone;
    auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    const bool matchDates = method == kDupNameSizeDate;

    // Sorting every record of all stores with one order gives what merging
    // the stores' sorted lists gives: SortNameIndex runs on across stores.
    // Old groups are left in store order, which walks memory in sequence.
    std::vector<TDuplicateSortEntry> order;
    for (const auto& store : stores)
        for (PMFT_RECORD r : store->FFileList) {
            if (!r || r->Deleted) continue;
            ReleaseDupFiles(r);
            order.push_back(SortEntry(r));
        }
    std::sort(order.begin(), order.end(), SortEntryLess);

    PMFT_RECORD previous = nullptr;
    // The run's name key, computed only once amounts match: most neighbours
    // differ in size and never need one.
    std::u16string previousKey;
    bool previousKeyValid = false;
    PDUPFILES group = nullptr;
    int shown = 0;
    for (size_t i = 0; i < order.size() && !cancelled(); ++i) {
        PMFT_RECORD r = order[i].record;
        bool matches = false;
        bool keyComputed = false;
        std::u16string key;
        if (previous && SameAmounts(*r, *previous, matchDates)) {
            if (!previousKeyValid) previousKey = DuplicateKey(*previous);
            key = DuplicateKey(*r);
            keyComputed = true;
            matches = key == previousKey;
        }
        if (matches) {
            if (!group) {
                group = NewDuplicateGroup(previous, r);
            } else {
                group->dupfiles.push_back(r);
                ++group->dupcount;
                r->DupFiles = group;
            }
            previousKeyValid = true;  // equal to r's key
        } else {
            group = nullptr;  // the next match starts a group of its own
            previousKeyValid = keyComputed;
            previousKey = std::move(key);
        }
        previous = r;
        const int percent = static_cast<int>((i + 1) * 100 / order.size());
        if (progress && percent > shown + 4) {
            shown = percent;
            progress(percent);
        }
    }
    // A pass cut short records no method: the next load builds the groups
    // again instead of trusting half of them.
    if (!cancelled()) first.DuplicatesLocatedMethod = method;
    if (progress) progress(100);
}

}  // namespace plenova
