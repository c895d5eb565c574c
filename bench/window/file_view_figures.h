// Figures of the File View page and of the file types beside the tree, on a
// window that has loaded its start-up target.
#pragma once

namespace plenova {
class TfrmPlenovaMain;
}

namespace plenova::bench {

class TStallMonitor;

// The file list at limits 1,000 and ALL, re-sorting, a keystroke during a
// load, scrolling, the duplicate pass, memory per listed row, and Apply
// Filter in path mode. Prints rows of the open Markdown table.
void MeasureFileView(TfrmPlenovaMain& window, TStallMonitor& stalls);

// Filling and sorting the file types, and "Select" of the ".log" files.
void MeasureFileTypes(TfrmPlenovaMain& window);

}  // namespace plenova::bench
