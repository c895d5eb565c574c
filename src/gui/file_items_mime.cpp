#include "gui/file_items_mime.h"

#include <QByteArray>
#include <QMimeData>
#include <algorithm>

#include "shell/clipboard_items.h"

namespace plenova {

QMimeData* FileItemsMimeData(const std::vector<std::string>& paths, bool cut) {
    std::vector<std::string> unique;
    for (const std::string& path : paths)
        if (std::find(unique.begin(), unique.end(), path) == unique.end()) unique.push_back(path);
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

void MarkAsOwnDrag(QMimeData& mime) {
    mime.setData(kOwnDragFormat, QByteArray("1"));
}

bool IsOwnDrag(const QMimeData& mime) {
    return mime.hasFormat(kOwnDragFormat);
}

}  // namespace plenova
