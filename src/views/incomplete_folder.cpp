#include "views/incomplete_folder.h"

namespace plenova {

QString IncompleteFolderText(const TNTFS_FILES& store, const TMFT_RECORD& r,
                             const TSizeFormat& format) {
    if (!r.IsFolder() || !(r.FileFlags & kFileFlagIncomplete)) return {};
    if (!(r.FileFlags & kFileFlagUnreadable))
        return format.translate(QStringLiteral("Incomplete: a folder below was not read"));
    // Few folders are unread: a look through them on demand is enough.
    for (const TUnreadFolder& unread : store.FUnreadFolders)
        if (unread.Folder == &r)
            return format.translate(QString::fromStdString(UnreadReason(unread.Error)));
    return format.translate(QStringLiteral("not read"));
}

}  // namespace plenova
