// One scan request: resolved targets turned into record stores (an NTFS
// volume read through its MFT when its device can be read, a folder walk
// otherwise, a dump, a result file), one worker per store, combined
// progress, cancel, failed stores reported and dropped, and the results
// numbered and totalled for the views. The command-line job waits for it;
// the window polls Finished() and runs Finish() off its own thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/filter_settings.h"
#include "app/scan_target.h"
#include "engine/progress_throttle.h"
#include "engine/scan_thread.h"
#include "engine/walk/walk_exclude.h"
#include "views/view_source.h"

namespace plenova {

struct TScanOptions {
    std::u16string FilterInclude;
    std::u16string FilterExclude;
    bool MatchEntirePath = true;
    bool FullScanNTFSIfPossible = false;
    bool ShowMaxModifiedDate = true;

    TFilterSettings Filters() const { return {FilterInclude, FilterExclude, MatchEntirePath}; }
};

// A failed source: its path and the store's error text.
struct TScanFailure {
    std::string source;
    std::string message;
};

class TScanSession {
  public:
    TScanSession() = default;
    ~TScanSession();
    TScanSession(const TScanSession&) = delete;
    TScanSession& operator=(const TScanSession&) = delete;

    // Whether Wait numbers the records in name order (the views need it; a
    // summary does not).
    void SetNameOrder(bool numbered) { FNameOrder = numbered; }
    // Called on a scan thread each time one of the workers ends, so that a
    // waiter can look at Finished() at once instead of polling. Set before
    // Start; it must not block.
    void SetOnWorkerEnded(std::function<void()> onEnded) { FOnWorkerEnded = std::move(onEnded); }
    // Creates one store per target (in order) and starts its worker.
    void Start(const std::vector<TScanTarget>& targets, const TScanOptions& options);
    // Every worker has ended (Finish may run).
    bool Finished() const;
    // The combined progress of the running workers.
    TOverallProgress Progress() const;
    void Cancel();
    // Once Finished(): joins the workers, drops and reports failed stores,
    // cuts full-volume folders out, numbers the records and totals the
    // sources. Runs once, on any one thread; the results are read after it.
    void Finish();
    // Waits for the workers, reporting progress every interval through
    // onProgress on the calling thread, then finishes the results.
    void Wait(const std::function<void(const TOverallProgress&)>& onProgress = {},
              std::chrono::milliseconds interval = std::chrono::milliseconds(100));

    // Results (after Wait): the stores that succeeded, in target order.
    TNTFS_FILES_ARRAY& Stores() { return FStores; }
    const TNTFS_FILES_ARRAY& Stores() const { return FStores; }
    const std::vector<TScanFailure>& Failures() const { return FFailures; }
    const std::vector<TDiskSizeInfo>& ds() const { return FDs; }
    // Total and free space of a view's source: what the scan measured for
    // its store, else what the source's file system says now.
    TDiskSizeInfo CapacityOf(const TViewSource& source) const;
    // Sums of all roots' subtree totals.
    const TMFT_RECORD& rootmftmulti() const { return FRootMulti; }
    bool Cancelled() const { return FCancelled; }
    double ElapsedSeconds() const { return FElapsed; }
    // The sources' capacities read again and the totals of all of them
    // added up again: after their records changed (live results).
    void RefreshTotals();

    // "Scan complete in 1.23 seconds", " (canceled)" appended when cancelled.
    std::string StatusText() const;

  private:
    void FinishResults();
    void NotifyWorkerEnded();

    std::vector<TScanTarget> FTargets;
    // What the walks leave out; goes after the threads that ask it.
    std::unique_ptr<TWalkExclude> FExclude;
    TNTFS_FILES_ARRAY FStores;
    std::vector<std::unique_ptr<TMFTThread>> FThreads;
    std::vector<TScanFailure> FFailures;
    std::vector<TDiskSizeInfo> FDs;
    TMFT_RECORD FRootMulti{};
    TFolderPart FRootMultiPart;  // FRootMulti's counts
    std::chrono::steady_clock::time_point FStart;
    double FElapsed = 0;
    bool FCancelled = false;
    bool FNameOrder = true;
    // Signalled by each worker as it ends, so Wait returns at once.
    std::mutex FEndedLock;
    std::condition_variable FEnded;
    std::function<void()> FOnWorkerEnded;
};

}  // namespace plenova
