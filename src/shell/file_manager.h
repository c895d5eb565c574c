// The desktop's file manager over D-Bus (org.freedesktop.FileManager1, which
// Nautilus, Dolphin, Nemo, Caja and Thunar offer): showing items selected in
// their folders, opening folders, an item's properties.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plenova {

enum class TFileManagerCall { ShowItems, ShowFolders, ShowItemProperties };

// Asks the file manager on the session bus without waiting for it (a file
// manager that has to start first takes seconds). done(answered) runs on
// the calling thread's event loop once it answered, or with false when
// none does (no bus, no such service, an error, no answer in 25 s), so that
// the caller falls back; at once when there is nothing to ask or no bus.
void CallFileManager(TFileManagerCall call, const std::vector<std::string>& paths,
                     std::function<void(bool answered)> done);

}  // namespace plenova
