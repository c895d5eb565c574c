// One scan of one store on a thread of its own: fill the store (the walk
// leaving out what Exclude says), then the step after it (the filters and
// the totals, given by whoever starts the scan; without one the folders are
// totalled). Progress is relayed to whoever watches.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ntfs_files.h"

namespace plenova {

class TMFTThread {
  public:
    // Called on the scan thread after every progress report of the store.
    using TProgressRelay = std::function<void(TMFTThread& thread)>;

    explicit TMFTThread(TNTFS_FILES& store);  // created idle: Start() runs it
    ~TMFTThread();                            // waits for the scan to end

    TMFTThread(const TMFTThread&) = delete;
    TMFTThread& operator=(const TMFTThread&) = delete;

    // Called on the scan thread once the scan has ended (Terminated() holds).
    using TFinishedSignal = std::function<void()>;

    void Start(TProgressRelay relay = {}, TFinishedSignal finished = {});
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    void WaitFor();

    TNTFS_FILES& _m;
    std::atomic<int32_t> _percent{0};
    std::atomic<int64_t> _numfiles{0};
    std::atomic<int64_t> _numdirs{0};
    // Set before Start; both outlive the scan.
    const TWalkExclude* Exclude = nullptr;
    std::function<void(TNTFS_FILES&)> AfterRead;

  private:
    void Execute();

    TProgressRelay FRelay;
    TFinishedSignal FFinished;
    std::atomic<bool> FTerminated{false};
    std::thread FThread;
};

struct TOverallProgress {
    int32_t percent = 0;
    int64_t files = 0;
    int64_t folders = 0;
};

// The progress of several scans at once: weighted by record count when every
// store reads an MFT, else the plain average; counts are summed.
TOverallProgress OverallProgress(const std::vector<const TMFTThread*>& threads);

}  // namespace plenova
