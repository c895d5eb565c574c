#include "gui/file_items_mime.h"

#include <QByteArray>
#include <QMimeData>
#include <string_view>
#include <unordered_set>

#include "shell/clipboard_items.h"

namespace plenova {

QMimeData* FileItemsMimeData(const std::vector<std::string>& paths, bool cut) {
    // A hundred thousand selected items: each is looked up once.
    std::unordered_set<std::string_view> seen;
    std::vector<std::string> unique;
    for (const std::string& path : paths)
        if (seen.insert(path).second) unique.push_back(path);
    if (unique.empty()) return nullptr;
    const TClipboardItems items = ClipboardItems(unique, cut);
    auto bytes = [](const std::string& text) {
        return QByteArray(text.data(), qsizetype(text.size()));
    };
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/uri-list"), bytes(items.uriList));
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), bytes(items.gnomeFiles));
    if (cut) mime->setData(QStringLiteral("application/x-kde-cutselection"), bytes(items.kdeCut));
    mime->setData(QStringLiteral("text/plain"), bytes(items.plainText));
    return mime;
}

namespace {

const QString kOwnDragFormat = QStringLiteral("application/x-plenova-own-drag");

}  // namespace

QMimeData* FileItemsDragData(const std::vector<std::string>& paths) {
    QMimeData* mime = FileItemsMimeData(paths, false);
    if (mime) mime->setData(kOwnDragFormat, QByteArray("1"));
    return mime;
}

bool IsOwnDrag(const QMimeData& mime) {
    return mime.hasFormat(kOwnDragFormat);
}

}  // namespace plenova
