#include "engine/mft_record.h"

namespace plenova {

void ReleaseDupFiles(PMFT_RECORD rec) {
    PDUPFILES group = rec->DupFiles;
    if (!group) return;
    if (group->dupcount > 0)
        --group->dupcount;
    else
        delete group;
    rec->DupFiles = nullptr;
}

void CopyMFTRecord(const TMFT_RECORD& src, TMFT_RECORD& dst) {
    // Stored records carry no run or attribute lists, so a plain copy of the
    // stored part is the whole copy.
    TFolderPart* const own = dst.Folder;
    dst = src;
    dst.Folder = own;
}

}  // namespace plenova
