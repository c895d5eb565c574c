// Broad kinds of files (images, archives, source code…) by the media type
// the shared MIME database gives a file-name extension, for the file-type
// view's category column and its rows grouped by category.
#pragma once

#include <QString>
#include <QStringList>

namespace plenova {

enum class TFileCategory : uint8_t {
    Images,
    Videos,
    Audio,
    Documents,
    Archives,
    Libraries,
    SourceCode,
    DiskImages,
    Packages,
    Other,
};
inline constexpr int kFileCategoryCount = 10;

// The category of a media type ("image/png") given with every type it
// inherits from ("application/zip" for a ".docx"). Packages, disk images,
// libraries and documents are told apart before archives, as many of them
// are archives underneath.
TFileCategory CategoryOfMediaType(const QString& name, const QStringList& ancestors);

// "Images", "Source code", …: untranslated.
QString CategoryName(TFileCategory category);

}  // namespace plenova
