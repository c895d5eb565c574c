#include "engine/mft_record.h"

#include <atomic>

namespace plenova {

namespace {

std::atomic<int64_t> gLiveDuplicateGroups{0};

}  // namespace

void ReleaseDupFiles(PMFT_RECORD rec) {
    PDUPFILES group = rec->DupFiles;
    if (!group) return;
    if (group->dupcount > 0) {
        --group->dupcount;
    } else {
        delete group;
        gLiveDuplicateGroups.fetch_sub(1, std::memory_order_relaxed);
    }
    rec->DupFiles = nullptr;
}

PDUPFILES NewDuplicateGroup(PMFT_RECORD first, PMFT_RECORD second) {
    auto* group = new TDUPFILES{1, {first, second}};
    gLiveDuplicateGroups.fetch_add(1, std::memory_order_relaxed);
    first->DupFiles = second->DupFiles = group;
    return group;
}

int64_t LiveDuplicateGroups() {
    return gLiveDuplicateGroups.load(std::memory_order_relaxed);
}

void CopyMFTRecord(const TMFT_RECORD& src, TMFT_RECORD& dst) {
    // Stored records carry no run or attribute lists, so a plain copy of the
    // stored part is the whole copy.
    TFolderPart* const own = dst.Folder;
    dst = src;
    dst.Folder = own;
}

}  // namespace plenova
