#include "engine/unread_folders.h"

#include <cstring>

namespace plenova {

std::string UnreadReason(int error) {
    switch (error) {
        case kUnreadCancelled:
            return "not read: scan cancelled";
        case kUnreadImported:
            return "could not be read by the scan the result file came from";
        default:
            return std::string("could not be read: ") + std::strerror(error);
    }
}

void MarkIncompleteFolders(const std::vector<TUnreadFolder>& unread) {
    for (const TUnreadFolder& entry : unread) {
        entry.Folder->FileFlags |= kFileFlagUnreadable;
        for (PMFT_RECORD up = entry.Folder; up && !(up->FileFlags & kFileFlagIncomplete);
             up = up->ParentMFTRec)
            up->FileFlags |= kFileFlagIncomplete;
    }
}

}  // namespace plenova
