// Files of this machine as drag data and clipboard contents, in every form
// file managers take (see shell/clipboard_items.h); paths are bytes.
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace plenova {

// A new QMimeData for the paths (each once, in order), to be copied, or
// moved when cut; nullptr for none. The formats are made when first asked
// for.
QMimeData* FileItemsMimeData(std::vector<std::string> paths, bool cut);

// The same as drag data of this program's own lists, marked so: the window
// does not take it back as something to open (a result file dragged out of
// the tree and dropped on the window again).
QMimeData* FileItemsDragData(std::vector<std::string> paths);
bool IsOwnDrag(const QMimeData& mime);

}  // namespace plenova
