// Live results at scale: a folder tree of this machine shown in the window,
// then 10,000 files written into it and removed again by another thread;
// the time until the result holds them, the longest GUI stall meanwhile,
// the refresh job's own time; and, where the benchmark may mount (root), a
// rebuild of the target list after a mount.
#pragma once

#include <string>

namespace plenova {
class TfrmPlenovaMain;
namespace bench {
class TStallMonitor;

void MeasureLiveResults(TfrmPlenovaMain& window, TStallMonitor& stalls, const std::string& folder,
                        bool privateMounts);

}  // namespace bench
}  // namespace plenova
