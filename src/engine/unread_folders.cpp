/*
 * Words the reason a folder was not read, and keeps the flags on such folders and those above them
 * in step with the store's list.
 */
#include "engine/unread_folders.h"

#include <algorithm>
#include <cstring>

#include "engine/marked_text.h"
#include "engine/ntfs_files.h"

namespace plenova {

std::string UnreadReason(int error, const TTextTranslation& translate) {
    const auto text = [&](const char* english) {
        return translate ? translate(english) : std::string(english);
    };
    switch (error) {
        case kUnreadCancelled:
            return text(TrNoop("not read: scan cancelled"));
        case kUnreadImported:
            return text(TrNoop("could not be read by the scan the result file came from"));
        default:
            return text(TrNoop("could not be read:")) + ' ' + std::strerror(error);
    }
}

void MarkIncompleteFolders(const std::vector<TUnreadFolder>& unread) {
    for (const TUnreadFolder& entry : unread) {
        entry.Folder->FileFlags |= kFileFlagUnreadable;
        // A folder already marked had everything above it marked by the walk that reached it, so
        // this one can stop there.
        for (PMFT_RECORD up = entry.Folder; up && !(up->FileFlags & kFileFlagIncomplete);
             up = up->ParentMFTRec)
            up->FileFlags |= kFileFlagIncomplete;
    }
}

void TNTFS_FILES::RemarkUnreadFolders() {
    std::erase_if(FUnreadFolders, [](const TUnreadFolder& u) { return u.Folder->Deleted; });
    FUnreadableFolders =
        std::count_if(FUnreadFolders.begin(), FUnreadFolders.end(),
                      [](const TUnreadFolder& u) { return u.Error != kUnreadCancelled; });
    // Both flags go from every listed folder before marking starts again; a leftover incomplete
    // flag would stop a walk up too early.
    for (PMFT_RECORD folder : FDirList)
        if (folder) folder->FileFlags &= ~(kFileFlagIncomplete | kFileFlagUnreadable);
    MarkIncompleteFolders(FUnreadFolders);
}

}  // namespace plenova
