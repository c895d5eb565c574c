// Icons of the result views: drives for source roots, folders, and one icon
// per file-name extension from the icon theme (through the shared MIME
// database), falling back to the style's own pictures where the desktop has
// no icon theme.
#pragma once

#include <QHash>
#include <QIcon>

#include "views/file_associations.h"
#include "views/folder_tree.h"

namespace plenova {

class TItemIcons {
  public:
    TItemIcons();

    QIcon Drive() const { return FDrive; }
    QIcon Folder() const { return FFolder; }
    QIcon SystemFolder() const { return FSystemFolder; }
    // The icon of a file's type, looked up once per extension.
    QIcon File(QStringView name);
    // What the folder tree shows for a node; none for a "Files in" group.
    QIcon IconOf(const TFolderTree& tree, TNodeId id);

    TFileAssociationDetails& Associations() { return FAssociations; }

  private:
    QIcon FDrive, FFolder, FSystemFolder, FPlainFile;
    QHash<QString, QIcon> FByExtension;
    TFileAssociationDetails FAssociations;
};

}  // namespace plenova
