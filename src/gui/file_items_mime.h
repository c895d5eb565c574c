// Files of this machine as drag data and clipboard contents, in every form
// file managers take (see shell/clipboard_items.h); paths are bytes.
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace plenova {

// A new QMimeData for the paths (each once, in order), to be copied, or
// moved when cut; nullptr for none.
QMimeData* FileItemsMimeData(const std::vector<std::string>& paths, bool cut);

}  // namespace plenova
