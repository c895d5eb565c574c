// What a row says of its record beyond its cells: a folder the scan did not
// read whole (its figures as lower bounds, and why), a sparse file.
#pragma once

#include <QString>

#include "engine/ntfs_files.h"
#include "views/size_format.h"

namespace plenova {

// Why a folder's figures are lower bounds: the reason it was not read, or
// that a folder below was not; empty for a file or a folder read whole.
QString IncompleteFolderText(const TNTFS_FILES& store, const TMFT_RECORD& r,
                             const TSizeFormat& format);

// A folder's size as a lower bound (">9.3 GB") when it was not read whole.
inline QString BoundedText(const TMFT_RECORD& r, QString text) {
    return r.IsFolder() && (r.FileFlags & kFileFlagIncomplete) ? QStringLiteral(">") + text : text;
}

// "Sparse file: 4.0 KB allocated of 1.0 GB" for a file with fewer blocks
// than its size needs; empty for the others.
QString SparseFileText(const TMFT_RECORD& r, const TSizeFormat& format);

// A row's hint: why a folder is incomplete, else that a file is sparse;
// empty for the rest.
QString RecordNote(const TNTFS_FILES& store, const TMFT_RECORD& r, const TSizeFormat& format);

}  // namespace plenova
