// Files on the clipboard as file managers take them: the URI list, GNOME's
// list with its copy/cut line (Nautilus, Nemo, Caja, Thunar read it), KDE's
// cut mark, and the paths as plain text. Paths are bytes; URIs
// percent-encode them exactly.
#pragma once

#include <string>
#include <vector>

namespace plenova {

struct TClipboardItems {
    std::string uriList;     // text/uri-list: one URI a line, CR LF after each
    std::string gnomeFiles;  // x-special/gnome-copied-files: "copy" or "cut", then URIs
    std::string kdeCut;      // application/x-kde-cutselection: "1" on cut, else empty
    std::string plainText;   // text/plain: the paths, LF between them
};

TClipboardItems ClipboardItems(const std::vector<std::string>& paths, bool cut);

}  // namespace plenova
