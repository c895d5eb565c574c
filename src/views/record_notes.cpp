/*
 * Builds the hint for a row: RecordNote asks for an incomplete folder's reason first and falls
 * back to the sparse file text, and since one covers only folders and the other only files, at
 * most one applies.
 */
#include "views/record_notes.h"

#include "engine/file_attributes.h"

namespace plenova {

// Unread folders are matched by address, so r has to be the store's own record; a copy of an
// unreadable one would get just the general "not read".
QString IncompleteFolderText(const TNTFS_FILES& store, const TMFT_RECORD& r,
                             const TSizeFormat& format) {
    if (!r.IsFolder() || !(r.FileFlags & kFileFlagIncomplete)) return {};
    if (!(r.FileFlags & kFileFlagUnreadable))
        return format.Tr("Incomplete: a folder below was not read");
    // Few folders are unread: a look through them on demand is enough.
    for (const TUnreadFolder& unread : store.FUnreadFolders)
        if (unread.Folder == &r)
            return QString::fromStdString(UnreadReason(unread.Error, [&](const char* english) {
                return format.Tr(english).toStdString();
            }));
    return format.Tr("not read");
}

QString SparseFileText(const TMFT_RECORD& r, const TSizeFormat& format) {
    if (r.IsFolder() || !(r.DOSAttrib & kAttrSparse)) return {};
    return format.Tr("Sparse file: %1 allocated of %2")
        .arg(FormatSize(r.AllocSize, format), FormatSize(r.FileSize, format));
}

QString RecordNote(const TNTFS_FILES& store, const TMFT_RECORD& r, const TSizeFormat& format) {
    if (QString why = IncompleteFolderText(store, r, format); !why.isEmpty()) return why;
    return SparseFileText(r, format);
}

}  // namespace plenova
