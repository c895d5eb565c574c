/*
 * Turns file-name extensions into type descriptions, icon names and categories taken from the MIME
 * database. Adding an extension only queues it: FExtensions grows at once, while the three result
 * lists catch up when GetFileIconsAndDescriptions runs, so their shared length marks how far
 * resolving has got. FIndex maps the upper-cased key to its position in all four lists.
 */
#include "views/file_associations.h"

#include <QMimeDatabase>

namespace plenova {

void TFileAssociationDetails::AddExtension(const QString& extension) {
    const QString key = extension.toUpper();
    if (key.trimmed().isEmpty() || FIndex.contains(key)) return;
    // The size before the append is the position the key is about to take, so this has to come
    // first.
    FIndex.insert(key, static_cast<int>(FExtensions.size()));
    FExtensions.append(key);
}

void TFileAssociationDetails::AddFile(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot >= 0) AddExtension(fileName.mid(dot));
}

void TFileAssociationDetails::GetFileIconsAndDescriptions() {
    static const QMimeDatabase database;
    for (qsizetype i = FDescriptions.size(); i < FExtensions.size(); ++i) {
        // The pattern names no existing file: only the extension decides.
        const QMimeType type = database.mimeTypeForFile(
            QStringLiteral("*") + FExtensions[i].toLower(), QMimeDatabase::MatchExtension);
        // A type the database does not know still gets an entry in each list, here an empty text;
        // skipping it would shift later extensions onto the wrong results.
        FDescriptions.append(type.isDefault() ? QString() : type.comment().left(80));
        FIconNames.append(type.iconName());
        FCategories.push_back(type.isDefault()
                                  ? TFileCategory::Other
                                  : CategoryOfMediaType(type.name(), type.allAncestors()));
    }
}

void TFileAssociationDetails::Redescribe() {
    FDescriptions.clear();
    FIconNames.clear();
    FCategories.clear();
    GetFileIconsAndDescriptions();
}

void TFileAssociationDetails::Clear() {
    FExtensions.clear();
    FDescriptions.clear();
    FIconNames.clear();
    FCategories.clear();
    FIndex.clear();
}

int TFileAssociationDetails::IndexOf(const QString& extension) const {
    return FIndex.value(extension.toUpper(), -1);
}

bool TFileAssociationDetails::Resolved(const QString& extension) const {
    const int i = IndexOf(extension);
    return i >= 0 && i < FDescriptions.size();
}

TFileCategory TFileAssociationDetails::Category(const QString& extension) const {
    const int i = IndexOf(extension);
    return i >= 0 && size_t(i) < FCategories.size() ? FCategories[size_t(i)] : TFileCategory::Other;
}

void TFileAssociationDetails::Resolve(const QStringList& extensions) {
    const qsizetype known = FExtensions.size();
    for (const QString& extension : extensions)
        if (Eligible(extension)) AddExtension(extension);
    // The second test catches extensions queued earlier by AddExtension or AddFile but not yet
    // resolved, even when this batch adds none.
    if (FExtensions.size() != known || FDescriptions.size() != FExtensions.size())
        GetFileIconsAndDescriptions();
}

QString TFileAssociationDetails::Description(const QString& extension) const {
    const int i = IndexOf(extension);
    return i >= 0 && i < FDescriptions.size() ? FDescriptions[i] : QString();
}

}  // namespace plenova
