// The desktop's file manager over D-Bus (org.freedesktop.FileManager1, which
// Nautilus, Dolphin, Nemo, Caja and Thunar offer): showing items selected in
// their folders, opening folders, an item's properties.
#pragma once

#include <string>
#include <vector>

namespace plenova {

enum class TFileManagerCall { ShowItems, ShowFolders, ShowItemProperties };

// Asks the file manager on the session bus; false when none answers (no
// bus, no such service, an error), so that the caller falls back.
bool CallFileManager(TFileManagerCall call, const std::vector<std::string>& paths);

}  // namespace plenova
