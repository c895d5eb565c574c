#include "gui/file_items_mime.h"

#include <QByteArray>
#include <QMimeData>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "shell/clipboard_items.h"

namespace plenova {

namespace {

// The paths, made into the formats only when someone asks for them (a file
// manager pasting, a drop): a Copy of a hundred thousand items then costs
// nothing but the paths. QMimeData::setData would also parse a
// text/uri-list into a QUrl per line at once, on the GUI thread.
class TFileItemsMimeData : public QMimeData {
  public:
    TFileItemsMimeData(std::vector<std::string> paths, bool cut)
        : FPaths(std::move(paths)), FCut(cut) {}

    QStringList formats() const override {
        QStringList own = {QStringLiteral("text/uri-list"),
                           QStringLiteral("x-special/gnome-copied-files")};
        if (FCut) own << QStringLiteral("application/x-kde-cutselection");
        own << QStringLiteral("text/plain");
        return own + QMimeData::formats();
    }
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

  protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        const std::string* bytes = Bytes(format);
        if (!bytes) return QMimeData::retrieveData(format, type);
        return QByteArray(bytes->data(), qsizetype(bytes->size()));
    }

  private:
    const std::string* Bytes(const QString& format) const {
        if (!FItems) FItems = ClipboardItems(FPaths, FCut);
        if (format == QLatin1String("text/uri-list")) return &FItems->uriList;
        if (format == QLatin1String("x-special/gnome-copied-files")) return &FItems->gnomeFiles;
        if (format == QLatin1String("application/x-kde-cutselection") && FCut)
            return &FItems->kdeCut;
        if (format == QLatin1String("text/plain")) return &FItems->plainText;
        return nullptr;
    }

    std::vector<std::string> FPaths;
    bool FCut;
    mutable std::optional<TClipboardItems> FItems;
};

// Whether any path comes twice: told by their hashes first (sorted, side by
// side), which are all different for nearly every selection; only equal
// hashes need the paths compared.
bool AnyRepeated(const std::vector<std::string>& paths) {
    std::vector<size_t> hashes;
    hashes.reserve(paths.size());
    for (const std::string& path : paths)
        hashes.push_back(std::hash<std::string_view>()(path));
    std::sort(hashes.begin(), hashes.end());
    if (std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end()) return false;
    std::unordered_set<std::string_view> seen;
    seen.reserve(paths.size());
    for (const std::string& path : paths)
        if (!seen.insert(path).second) return true;
    return false;
}

// The paths each once, in their order.
std::vector<std::string> EachOnce(std::vector<std::string> paths) {
    if (!AnyRepeated(paths)) return paths;
    std::unordered_set<std::string_view> seen;
    std::vector<std::string> unique;
    for (std::string& path : paths)
        if (seen.insert(path).second) unique.push_back(path);
    return unique;
}

}  // namespace

QMimeData* FileItemsMimeData(std::vector<std::string> paths, bool cut) {
    paths = EachOnce(std::move(paths));
    if (paths.empty()) return nullptr;
    return new TFileItemsMimeData(std::move(paths), cut);
}

namespace {

const QString kOwnDragFormat = QStringLiteral("application/x-plenova-own-drag");

}  // namespace

QMimeData* FileItemsDragData(std::vector<std::string> paths) {
    QMimeData* mime = FileItemsMimeData(std::move(paths), false);
    if (mime) mime->setData(kOwnDragFormat, QByteArray("1"));
    return mime;
}

bool IsOwnDrag(const QMimeData& mime) {
    return mime.hasFormat(kOwnDragFormat);
}

}  // namespace plenova
