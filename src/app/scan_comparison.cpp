/*
 * Reads an earlier scan as a session of its own and compares one of its sources with a current
 * one. CompareScans first makes sure that both have the same root path, then walks the two trees
 * in step, pairing children by name. The walk counts new and removed files, hands the earlier
 * sizes to the optional outputs and collects the folders whose totals differ. The largest changes
 * are picked from those at the end, and only these get a path.
 */
#include "app/scan_comparison.h"

#include <algorithm>
#include <unordered_map>

#include "app/scan_session.h"
#include "app/scan_target.h"
#include "engine/file_name_encoding.h"
#include "engine/ntfs_files.h"
#include "views/tree_comparison.h"
#include "views/view_source.h"

namespace plenova {

namespace {

// A folder of either side whose total changed; its path is made only for the
// ones kept.
struct TCandidate {
    // The current record when there is one, otherwise the baseline's.
    const TMFT_RECORD* folder;
    bool inBaseline;  // the folder is the baseline's (it was removed)
    uint64_t before, now;
    // Subtracted as signed numbers: 100 before and 40 now gives -60, where the unsigned difference
    // would wrap.
    int64_t Change() const { return static_cast<int64_t>(now) - static_cast<int64_t>(before); }
};

// The two trees walked together from their roots, children matched by name
// within each pair of folders: memory for one folder's names at a time.
class TTreeMatch {
  public:
    TTreeMatch(TScanComparison& result, TSizesBefore* sizesBefore, TTreeComparison* rows)
        : FResult(result), FSizesBefore(sizesBefore), FRows(rows) {}

    // An explicit stack replaces recursion, so a deep tree cannot exhaust the call stack, and the
    // single name map can be reused for each pair. One half of a pair may be null, for a new or
    // removed folder, but not both.
    void Run(const TMFT_RECORD* now, const TMFT_RECORD* before) {
        FPairs.push_back({now, before});
        while (!FPairs.empty()) {
            const auto [folderNow, folderBefore] = FPairs.back();
            FPairs.pop_back();
            Note(folderNow, folderBefore);
            MatchChildren(folderNow, folderBefore);
        }
    }

    std::vector<TCandidate> FChanged;
    // A name the baseline lists twice in one folder (a hand-made or damaged
    // result file): its totals hold both, so no comparison is sound.
    const TMFT_RECORD* FTwice = nullptr;

  private:
    // A missing side counts as 0. Only totals are compared: a folder that lost one file and gained
    // another of equal size is no candidate, though both files are counted.
    void Note(const TMFT_RECORD* now, const TMFT_RECORD* before) {
        if (now && before) Matched(*now, *before);
        const uint64_t sizeNow = now ? now->SubFoldersTotSize : 0;
        const uint64_t sizeBefore = before ? before->SubFoldersTotSize : 0;
        if (sizeNow != sizeBefore)
            FChanged.push_back({now ? now : before, now == nullptr, sizeBefore, sizeNow});
    }

    void MatchChildren(const TMFT_RECORD* now, const TMFT_RECORD* before) {
        // The map must hold this folder's names only; a leftover would be counted as removed from
        // the wrong folder.
        FNames.clear();
        if (before)
            for (const TMFT_RECORD* child : before->Children())
                if (child && !child->Deleted && !FNames.emplace(child->Name(), child).second &&
                    !FTwice)
                    FTwice = child;
        if (now)
            for (const TMFT_RECORD* child : now->Children()) {
                // Deleted records are skipped on both sides. A file marked deleted now but present
                // in the baseline therefore stays in the map and counts as removed.
                if (!child || child->Deleted) continue;
                const TMFT_RECORD* match = nullptr;
                if (const auto found = FNames.find(child->Name()); found != FNames.end()) {
                    // A name that changed kind is no match. A folder replaced by a file of the
                    // same name stays in the map, so the file counts as new and the old folder is
                    // walked as removed.
                    if (found->second->IsFolder() == child->IsFolder()) match = found->second;
                    // Taking matched names out leaves just the removed ones for the last loop.
                    if (match) FNames.erase(found);
                }
                if (child->IsFolder())
                    FPairs.push_back({child, match});
                else if (!match)
                    ++FResult.newFiles;
                else
                    Matched(*child, *match);
            }
        // What the baseline has and this scan has not.
        for (const auto& [name, child] : FNames) {
            if (child->IsFolder())
                FPairs.push_back({nullptr, child});
            else
                ++FResult.removedFiles;
        }
    }

    // Runs for folders when their pair is noted and for files while children are matched, so both
    // outputs cover both kinds.
    void Matched(const TMFT_RECORD& now, const TMFT_RECORD& before) {
        if (FSizesBefore) FSizesBefore->emplace(&now, before.SubFoldersTotSize);
        if (FRows) FRows->SetBefore(now, before.SubFoldersTotSize, before.ThisFolderTotSize());
    }

    TScanComparison& FResult;
    // This and the next pointer may be null when the caller wants no such output.
    TSizesBefore* FSizesBefore;
    TTreeComparison* FRows;
    std::vector<std::pair<const TMFT_RECORD*, const TMFT_RECORD*>> FPairs;
    std::unordered_map<std::u16string_view, const TMFT_RECORD*> FNames;
};

std::vector<TFolderChange> Top(std::vector<TCandidate>& changed, size_t top, bool growth,
                               const TNTFS_FILES& now, const TNTFS_FILES& before) {
    // Moves the changes of the wanted sign to the front, so that only those are sorted. With +5,
    // -3 and +9, growth and a top of 1, two qualify and +9 is returned.
    const auto end = std::partition(changed.begin(), changed.end(), [growth](const TCandidate& c) {
        return growth ? c.Change() > 0 : c.Change() < 0;
    });
    const size_t kept = std::min<size_t>(top, static_cast<size_t>(end - changed.begin()));
    // Orders only the kept entries, which is cheaper than a full sort when many folders changed. A
    // top of 0 gives an empty list.
    std::partial_sort(changed.begin(), changed.begin() + static_cast<std::ptrdiff_t>(kept), end,
                      [growth](const TCandidate& a, const TCandidate& b) {
                          return growth ? a.Change() > b.Change() : a.Change() < b.Change();
                      });
    std::vector<TFolderChange> folders;
    for (size_t i = 0; i < kept; ++i) {
        const TCandidate& c = changed[i];
        // A record's path can only be made by the store it belongs to.
        const TNTFS_FILES& store = c.inBaseline ? before : now;
        folders.push_back({store.GetRecordPath(c.folder), c.before, c.now});
    }
    return folders;
}

}  // namespace

// The session returned owns the baseline's records, so it must live as long as they are being
// compared.
std::unique_ptr<TScanSession> ScanBaseline(const std::string& path, const TFilterSettings& filters,
                                           bool showMaxModifiedDate, std::string& failure) {
    const TResolvedTargets resolved = ResolveTargets({{path}, false, false});
    if (!resolved.failed.empty()) {
        failure = resolved.reason;
        return nullptr;
    }
    auto baseline = std::make_unique<TScanSession>();
    baseline->SetNameOrder(false);
    baseline->Start(resolved.targets, {filters.include, filters.exclude, filters.matchPath, false,
                                       showMaxModifiedDate});
    // Failures are read only after this wait, when the scan has ended. Progress is ignored.
    baseline->Wait([](const TOverallProgress&) {});
    if (!baseline->Failures().empty()) {
        failure = baseline->Failures().front().message;
        return nullptr;
    }
    // A result file's folders keep the totals it lists whatever the filters;
    // compared with a filtered scan, one that lists its files is totalled
    // from the files the filters keep, as a walk of the same tree would be.
    if (!filters.include.empty() || !filters.exclude.empty())
        for (const auto& store : baseline->Stores())
            if (store->WasCSVFile && store->CSVHasFilesFlag)
                store->CalculateDirSizes(/*reset=*/true, /*wascsvfile=*/false, true,
                                         filters.FoldersOnly(), filters.FoldersOnly());
    return baseline;
}

// When a name is found twice, the walk has already written to sizesBefore and rows, so the caller
// must discard both on failure.
std::optional<TScanComparison> CompareScans(const TNTFS_FILES& now, const TNTFS_FILES& before,
                                            size_t top, std::string& failure,
                                            TSizesBefore* sizesBefore, TTreeComparison* rows) {
    const TMFT_RECORD* rootNow = FindViewRoot(now);
    const TMFT_RECORD* rootBefore = FindViewRoot(before);
    if (!rootNow || !rootBefore) {
        failure = "the baseline has no root folder";
        return std::nullopt;
    }
    const std::u16string pathNow = now.GetRecordPath(rootNow);
    const std::u16string pathBefore = before.GetRecordPath(rootBefore);
    // The comparison is exact, so paths that differ only in case are different targets.
    if (pathNow != pathBefore) {
        failure = "the baseline is of another target: " + Utf16ToBytes(pathBefore) + ", not " +
                  Utf16ToBytes(pathNow);
        return std::nullopt;
    }
    TScanComparison result;
    result.sizeNow = rootNow->SubFoldersTotSize;
    result.sizeBefore = rootBefore->SubFoldersTotSize;
    if (sizesBefore) sizesBefore->reserve(now.FFileList.size());
    TTreeMatch match(result, sizesBefore, rows);
    // The root pair is noted too, so the target itself can appear among the grown or shrunk
    // folders.
    match.Run(rootNow, rootBefore);
    // Checked before any folder is picked, since the totals cannot be relied on then.
    if (match.FTwice) {
        failure = "the baseline lists " + Utf16ToBytes(before.GetRecordPath(match.FTwice)) +
                  " more than once";
        return std::nullopt;
    }
    // Each pick reorders the candidates but keeps them all.
    result.grown = Top(match.FChanged, top, true, now, before);
    result.shrunk = Top(match.FChanged, top, false, now, before);
    return result;
}

}  // namespace plenova
