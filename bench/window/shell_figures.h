// The item menu, the clipboard and the removal of what was deleted, with
// 100,000 items selected in a folder tree of this machine.
#pragma once

namespace plenova {
class TfrmPlenovaMain;
namespace bench {
class TStallMonitor;

void MeasureShellOperations(TfrmPlenovaMain& window, TStallMonitor& stalls);

}  // namespace bench
}  // namespace plenova
