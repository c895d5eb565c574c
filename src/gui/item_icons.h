// Icons of the result views: drives for source roots, folders, and one icon
// per file-name extension from the icon theme (through the shared MIME
// database), falling back to the style's own pictures where the desktop has
// no icon theme. Extensions are looked up lazily and in batches: painting
// asks for them, the lookup runs when the window's 25 ms timer fires
// (ResolvePending), and the lists are painted again.
#pragma once

#include <QHash>
#include <QIcon>
#include <functional>

#include "views/file_associations.h"
#include "views/folder_tree.h"

namespace plenova {

class TItemIcons {
  public:
    TItemIcons();

    QIcon Drive() const { return FDrive; }
    QIcon Folder() const { return FFolder; }
    QIcon SystemFolder() const { return FSystemFolder; }
    // A folder not read whole (or holding one that was not).
    QIcon IncompleteFolder() const { return FIncompleteFolder; }
    // The icon of a file's type; none while its extension waits for the
    // lookup (which is then asked for).
    QIcon File(QStringView name);
    // Called when an extension starts waiting for the lookup.
    void SetLookupWanted(std::function<void()> wanted) { FLookupWanted = std::move(wanted); }
    // Looks up every waiting extension; true when there were any.
    bool ResolvePending();
    // The file type's description ("PNG image"); empty while unknown.
    QString Description(const QString& extension) const {
        return FAssociations.Description(extension);
    }
    // What the folder tree shows for a node; none for a "Files in" group.
    QIcon IconOf(const TFolderTree& tree, TNodeId id);

    TFileAssociationDetails& Associations() { return FAssociations; }

  private:
    QIcon FDrive, FFolder, FSystemFolder, FPlainFile;
    QIcon FIncompleteFolder;  // a folder not read whole
    QHash<QString, QIcon> FByExtension;
    TFileAssociationDetails FAssociations;
    std::function<void()> FLookupWanted;
    bool FPending = false;
};

}  // namespace plenova
