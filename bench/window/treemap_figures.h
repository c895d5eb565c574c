// Figures of the treemap panel on a window that has loaded its start-up
// target and drawn its treemap.
#pragma once

#include <string>

namespace plenova {
class TfrmPlenovaMain;
}

namespace plenova::bench {

class TStallMonitor;

// Hovering, clicking to the revealed row, zooming and unzooming, redrawing
// after a resize under two sort columns, outlining 100,000 selected tiles
// and writing a 3840 × 2160 image. Prints rows of the open Markdown table.
void MeasureTreemap(TfrmPlenovaMain& window, TStallMonitor& stalls, const std::string& imageFile);

// Hovering over the tiles of one node's area (a folder of many files).
void MeasureHoverWithin(TfrmPlenovaMain& window, unsigned node, const char* what);

}  // namespace plenova::bench
