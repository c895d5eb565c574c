/*
 * Picks the icon for a tree node or a file name. Fixed icons are made once; those of file types
 * are cached by upper-case extension. An extension met for the first time gets an empty icon and
 * joins a waiting batch, and the first of a batch triggers the lookup callback. ResolvePending()
 * then looks the batch up, and the next File() call for such an extension finds the result and
 * caches it.
 */
#include "gui/item_icons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "views/file_extension.h"

namespace plenova {

namespace {

QIcon Themed(const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name),
                            QApplication::style()->standardIcon(fallback));
}

// The icon with a warning sign over its lower right quarter, at the sizes
// the lists draw.
QIcon WithWarning(const QIcon& base) {
    const QIcon warning = Themed("dialog-warning", QStyle::SP_MessageBoxWarning);
    QIcon marked;
    for (const int size : {16, 22, 32}) {
        QPixmap pixmap = base.pixmap(size, size);
        if (pixmap.isNull()) continue;
        QPainter painter(&pixmap);
        // Five eighths of the side, rounded: 10, 14 and 20 pixels for sizes 16, 22 and 32, so the
        // mark starts at 6, 8 and 12.
        const int mark = (size * 5 + 4) / 8;
        painter.drawPixmap(size - mark, size - mark, warning.pixmap(mark, mark));
        // The painter must let go of the pixmap before it is copied into the icon.
        painter.end();
        marked.addPixmap(pixmap);
    }
    return marked.isNull() ? warning : marked;
}

}  // namespace

// Members are initialised in the order the class declares them, so FFolder must stay declared
// ahead of FSystemFolder and FIncompleteFolder, which are built from it.
TItemIcons::TItemIcons()
    : FDrive(Themed("drive-harddisk", QStyle::SP_DriveHDIcon)),
      FFolder(Themed("folder", QStyle::SP_DirIcon)),
      FSystemFolder(QIcon::fromTheme(QStringLiteral("folder-important"), FFolder)),
      FPlainFile(Themed("text-x-generic", QStyle::SP_FileIcon)),
      FIncompleteFolder(WithWarning(FFolder)) {}

QIcon TItemIcons::File(QStringView name) {
    const std::u16string_view typed =
        ExtensionOf(std::u16string_view(name.utf16(), size_t(name.size())));
    if (typed.empty()) return FPlainFile;
    const QString extension =
        QString::fromRawData(reinterpret_cast<const QChar*>(typed.data()), qsizetype(typed.size()))
            .toUpper();
    if (!TFileAssociationDetails::Eligible(extension)) return FPlainFile;
    if (const auto it = FByExtension.constFind(extension); it != FByExtension.constEnd())
        return *it;
    // Resolved already (by this lookup or by sorting the file types).
    if (FAssociations.Resolved(extension)) {
        const QString icon = FAssociations.IconNames()[FAssociations.IndexOf(extension)];
        return *FByExtension.insert(
            extension, icon.isEmpty() ? FPlainFile : QIcon::fromTheme(icon, FPlainFile));
    }
    // A negative index means the extension is not waiting yet, so repeated painting adds it once.
    // The flag is set after the callback, which must therefore only schedule ResolvePending(), not
    // run it.
    if (FAssociations.IndexOf(extension) < 0) {
        FAssociations.AddExtension(extension);
        if (!FPending && FLookupWanted) FLookupWanted();
        FPending = true;
    }
    return {};
}

bool TItemIcons::ResolvePending() {
    const qsizetype before = FAssociations.Descriptions().size();
    FAssociations.GetFileIconsAndDescriptions();
    // Lets the next unknown extension ask for a lookup again.
    FPending = false;
    return FAssociations.Descriptions().size() > before;
}

QIcon TItemIcons::IconOf(const TFolderTree& tree, TNodeId id) {
    const TViewNode& node = tree.Nodes().Node(id);
    // Groups leave first, before the node's record is read.
    if (node.IsGroup()) return {};
    if (tree.IsSourceRoot(id)) return FDrive;
    const TMFT_RECORD& r = *node.Record;
    if (r.IsFolder()) {
        // Tested before the attribute, so a folder with both marks shows the warning.
        if (r.FileFlags & kFileFlagIncomplete) return FIncompleteFolder;
        return (r.DOSAttrib & 0x4) != 0 ? FSystemFolder : FFolder;
    }
    const std::u16string_view name = r.Name();
    return File(QStringView(name.data(), qsizetype(name.size())));
}

}  // namespace plenova
