#include "views/duplicates.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/name_fold.h"

namespace plenova {

namespace {

constexpr double kSameTime = 0.00001;  // days, 0.864 seconds

uint64_t Contents(const TMFT_RECORD& r) {
    return static_cast<uint64_t>(r.SubFoldersNumFiles) + static_cast<uint64_t>(r.SubFoldersNumDirs);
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

void LocateDuplicates(TNTFS_FILES_ARRAY& stores, TDuplicateMethod method,
                      const std::function<void(int)>& progress) {
    if (stores.empty() || method == kDupNone || stores.front()->DuplicatesLocatedMethod == method)
        return;
    TNTFS_FILES& first = *stores.front();
    first.DuplicatesLocatedMethod = method;
    const bool matchDates = method == kDupNameSizeDate;

    // Sorting every record of all stores with one order gives what merging
    // the stores' sorted lists gives: SortNameIndex runs on across stores.
    std::vector<PMFT_RECORD> order;
    for (const auto& store : stores)
        for (PMFT_RECORD r : store->FFileList)
            if (r && !r->Deleted) order.push_back(r);
    std::sort(order.begin(), order.end(), DuplicateOrderLess);

    PMFT_RECORD previous = nullptr;
    std::u16string previousKey;
    PDUPFILES group = nullptr;
    int shown = 0;
    for (size_t i = 0; i < order.size() && !first.Cancelled(); ++i) {
        PMFT_RECORD r = order[i];
        ReleaseDupFiles(r);
        std::u16string key = NormalizeDuplicateName(r->Name().substr(0, 1024));
        const bool matches =
            previous && key == previousKey && r->SubFoldersTotSize == previous->SubFoldersTotSize &&
            r->SubFoldersNumFiles == previous->SubFoldersNumFiles &&
            r->SubFoldersNumDirs == previous->SubFoldersNumDirs &&
            !(r->SubFoldersTotSize == 0 && r->SubFoldersTotSizeAlloc == 0) &&
            (!matchDates || std::abs(r->ModifiedDate - previous->ModifiedDate) < kSameTime);
        if (matches) {
            if (!group) {
                group = new TDUPFILES{1, {previous, r}};
                previous->DupFiles = group;
            } else {
                group->dupfiles.push_back(r);
                ++group->dupcount;
            }
            r->DupFiles = group;
        } else {
            group = nullptr;  // the next match starts a group of its own
            previousKey = std::move(key);
        }
        previous = r;
        const int percent = static_cast<int>((i + 1) * 100 / order.size());
        if (progress && percent > shown + 4) {
            shown = percent;
            progress(percent);
        }
    }
    if (progress) progress(100);
}

}  // namespace plenova
