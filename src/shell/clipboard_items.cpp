#include "shell/clipboard_items.h"

#include "shell/item_launch.h"

namespace plenova {

TClipboardItems ClipboardItems(const std::vector<std::string>& paths, bool cut) {
    TClipboardItems items;
    items.gnomeFiles = cut ? "cut" : "copy";
    if (cut) items.kdeCut = "1";
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string uri = FileUri(paths[i]);
        items.uriList += uri + "\r\n";
        items.gnomeFiles += "\n" + uri;
        if (i > 0) items.plainText += '\n';
        items.plainText += paths[i];
    }
    return items;
}

}  // namespace plenova
