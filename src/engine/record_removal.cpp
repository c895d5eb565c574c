// Records of items that are gone from the disk leaving a store.
#include <set>
#include <utility>

#include "engine/ntfs_files.h"

namespace plenova {

namespace {

using TFileKey = std::pair<uint64_t, uint64_t>;  // device, inode

}  // namespace

// The name of a hard-linked file that counted its allocation is gone: a
// name of that file that remains counts it from now on, so the file's
// allocation stays in the totals once while any name of it is left.
void TNTFS_FILES::HandOverLinkCounting(const std::vector<PMFT_RECORD>& removedCounting) {
    std::set<TFileKey> orphaned;
    for (PMFT_RECORD rec : removedCounting)
        if (const auto linked = FLinkedFiles.find(rec->RecNo); linked != FLinkedFiles.end())
            orphaned.insert({linked->second.device, linked->second.inode});
    for (PMFT_RECORD rec : FFileList) {
        if (orphaned.empty()) return;
        if (!rec || rec->Deleted || !rec->DoNotCountFlag) continue;
        const auto linked = FLinkedFiles.find(rec->RecNo);
        if (linked == FLinkedFiles.end()) continue;
        if (orphaned.erase({linked->second.device, linked->second.inode}) > 0)
            rec->DoNotCountFlag = false;
    }
}

int64_t TNTFS_FILES::RemoveRecords(const std::vector<PMFT_RECORD>& records) {
    // Every record under its parent, filtered and deleted ones included, so
    // that nothing below a removed folder is missed.
    LayOutAllChildren();
    int64_t marked = 0;
    std::vector<PMFT_RECORD> pending, removedCounting;
    for (PMFT_RECORD rec : records) {
        if (!rec || rec->Deleted) continue;
        pending.push_back(rec);
        while (!pending.empty()) {
            PMFT_RECORD r = pending.back();
            pending.pop_back();
            if (r->Deleted) continue;
            r->Deleted = true;
            ++marked;
            if (!r->IsFolder() && !r->DoNotCountFlag && !FLinkedFiles.empty())
                removedCounting.push_back(r);
            for (PMFT_RECORD child : r->Children())
                pending.push_back(child);
        }
    }
    if (!removedCounting.empty()) HandOverLinkCounting(removedCounting);
    const TTotalsRun last = FLastTotals;
    CalculateDirSizes(/*reset=*/true, last.wascsvfile, last.csvHasFiles, last.foldersOnly,
                      last.ignoreFilter);
    RemarkUnreadFolders();
    return marked;
}

}  // namespace plenova
