#include "shell/clipboard_items.h"

#include "shell/item_launch.h"

namespace plenova {

TClipboardItems ClipboardItems(const std::vector<std::string>& paths, bool cut) {
    TClipboardItems items;
    // Every text is sized once: for a hundred thousand items each is
    // megabytes, and growing it step by step would copy it again and again.
    std::vector<std::string> uris;
    uris.reserve(paths.size());
    size_t uriBytes = 0, pathBytes = 0;
    for (const std::string& path : paths) {
        uris.push_back(ItemUri(path));
        uriBytes += uris.back().size();
        pathBytes += path.size();
    }
    items.uriList.reserve(uriBytes + 2 * paths.size());
    items.gnomeFiles.reserve(4 + uriBytes + paths.size());
    items.plainText.reserve(pathBytes + paths.size());
    items.gnomeFiles = cut ? "cut" : "copy";
    if (cut) items.kdeCut = "1";
    for (size_t i = 0; i < paths.size(); ++i) {
        items.uriList.append(uris[i]).append("\r\n");
        items.gnomeFiles.append("\n").append(uris[i]);
        if (i > 0) items.plainText += '\n';
        items.plainText += paths[i];
    }
    return items;
}

}  // namespace plenova
