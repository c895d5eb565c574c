#include "app/scan_comparison.h"

#include <algorithm>
#include <unordered_map>

#include "engine/file_name_encoding.h"
#include "engine/ntfs_files.h"
#include "views/view_source.h"

namespace plenova {

namespace {

struct TBefore {
    uint64_t size = 0;
    bool folder = false;
    bool matched = false;
};

// Every counted record of the baseline by its full path.
std::unordered_map<std::u16string, TBefore> BaselineRecords(const TNTFS_FILES& store) {
    std::unordered_map<std::u16string, TBefore> records;
    records.reserve(store.FFileList.size());
    std::u16string path;
    for (const TMFT_RECORD* r : store.FFileList) {
        if (!r || r->Deleted) continue;
        store.GetRecordPath(r, path, false, false);
        records.emplace(path, TBefore{r->SubFoldersTotSize, r->IsFolder(), false});
    }
    return records;
}

void KeepTop(std::vector<TFolderChange>& changes, size_t top, bool growth) {
    const auto larger = [growth](const TFolderChange& a, const TFolderChange& b) {
        return growth ? a.Change() > b.Change() : a.Change() < b.Change();
    };
    const size_t kept = std::min(top, changes.size());
    std::partial_sort(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(kept),
                      changes.end(), larger);
    changes.resize(kept);
}

}  // namespace

std::optional<TScanComparison> CompareScans(const TNTFS_FILES& now, const TNTFS_FILES& before,
                                            size_t top, std::string& failure) {
    const TMFT_RECORD* rootNow = FindViewRoot(now);
    const TMFT_RECORD* rootBefore = FindViewRoot(before);
    if (!rootNow || !rootBefore) {
        failure = "the baseline has no root folder";
        return std::nullopt;
    }
    const std::u16string pathNow = now.GetRecordPath(rootNow);
    const std::u16string pathBefore = before.GetRecordPath(rootBefore);
    if (pathNow != pathBefore) {
        failure = "the baseline is of another target: " + Utf16ToBytes(pathBefore) + ", not " +
                  Utf16ToBytes(pathNow);
        return std::nullopt;
    }
    TScanComparison result;
    result.sizeNow = rootNow->SubFoldersTotSize;
    result.sizeBefore = rootBefore->SubFoldersTotSize;
    auto baseline = BaselineRecords(before);
    std::u16string path;
    for (const TMFT_RECORD* r : now.FFileList) {
        if (!r || r->Deleted) continue;
        now.GetRecordPath(r, path, false, false);
        const auto found = baseline.find(path);
        const bool matched = found != baseline.end() && found->second.folder == r->IsFolder();
        if (matched) found->second.matched = true;
        if (!r->IsFolder()) {
            if (!matched) ++result.newFiles;
            continue;
        }
        TFolderChange change{path, matched ? found->second.size : 0, r->SubFoldersTotSize};
        if (change.Change() > 0) result.grown.push_back(std::move(change));
        if (change.Change() < 0) result.shrunk.push_back(std::move(change));
    }
    for (auto& [oldPath, record] : baseline) {
        if (record.matched) continue;
        if (!record.folder)
            ++result.removedFiles;
        else if (record.size > 0)
            result.shrunk.push_back({oldPath, record.size, 0});
    }
    KeepTop(result.grown, top, true);
    KeepTop(result.shrunk, top, false);
    return result;
}

}  // namespace plenova
