// What the folder tree or the file list shows, as indented plain text for
// the clipboard.
#pragma once

#include <QString>
#include <vector>

#include "views/node_tree.h"
#include "views/size_format.h"
#include "views/view_source.h"

namespace plenova {

enum class TOutlineView { Tree, FileList };

// One line per visible node, each ended by CR LF: the size right-aligned in
// 20 characters, two blanks per level below the top plus two, then the name
// (the full path for folders and file-list rows, the name for files in the
// tree, the caption for a "Files in" node). With a selection, only its items
// and what is visible below them. Only built nodes are seen: a lazily loaded
// folder tree builds what is visible as it is shown.
QString OutlineText(const TNodeTree& nodes, const std::vector<TViewSource>& sources,
                    TOutlineView view, const TSizeFormat& format);

}  // namespace plenova
