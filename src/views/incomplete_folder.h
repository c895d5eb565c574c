// How a folder the scan did not read whole is shown: its figures as lower
// bounds, and why.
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

}  // namespace plenova
