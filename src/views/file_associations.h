// Readable type names, icon names and categories of file-name extensions,
// from the shared MIME database. Looked up lazily in batches (the window collects the
// extensions a repaint needs and resolves them together) and kept for the
// life of the program.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "views/file_category.h"

namespace plenova {

class TFileAssociationDetails {
  public:
    // Upper-cases the extension (dot included) and appends it when it is not
    // blank and not yet known.
    void AddExtension(const QString& extension);
    void AddFile(const QString& fileName);
    // Resolves every extension added since the last call, in order.
    void GetFileIconsAndDescriptions();
    // Every description looked up again (the interface's language changed).
    void Redescribe();
    // Forgets every extension with its description and icon.
    void Clear();

    const QStringList& Extensions() const { return FExtensions; }
    const QStringList& Descriptions() const { return FDescriptions; }
    // Icon theme names, parallel to Descriptions.
    const QStringList& IconNames() const { return FIconNames; }
    // Position of the extension (any case) or -1.
    int IndexOf(const QString& extension) const;
    // Known and resolved: its description (empty when the database has none).
    // Otherwise empty.
    QString Description(const QString& extension) const;
    bool Resolved(const QString& extension) const;
    // Known and resolved: its category; otherwise Other.
    TFileCategory Category(const QString& extension) const;
    // Adds the eligible extensions and resolves whatever is new among them.
    void Resolve(const QStringList& extensions);

    // Worth a lookup: not empty and shorter than 16 characters.
    static bool Eligible(const QString& extension) {
        return !extension.isEmpty() && extension.size() < 16;
    }

  private:
    QStringList FExtensions;
    QStringList FDescriptions;
    QStringList FIconNames;
    std::vector<TFileCategory> FCategories;  // parallel to Descriptions
    QHash<QString, int> FIndex;
};

}  // namespace plenova
