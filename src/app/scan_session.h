// One scan request without a window: targets resolved to record stores (an
// NTFS volume read through its MFT when its device can be read, a folder
// walk otherwise, a dump, a result file), one worker per store, combined
// progress, cancel, failed stores reported and dropped, and the results
// numbered and totalled for the views.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/target_discovery.h"
#include "engine/progress_throttle.h"
#include "engine/scan_thread.h"

namespace plenova {

// What a target text names and how it is read.
struct TScanTarget {
    std::string path;  // as given
    TTargetKind kind = DT_FOLDER;
    TSourceKind source = TSourceKind::Slow;
    // A folder on a mounted NTFS volume read whole through its MFT, of
    // which the folder's subtree is kept: the volume's mount point.
    std::string fullScanVolume;
    std::string device;  // the NTFS device behind a volume source, for messages
};

struct TScanOptions {
    std::u16string FilterInclude;
    std::u16string FilterExclude;
    bool MatchEntirePath = true;
    bool FullScanNTFSIfPossible = false;
    bool ShowMaxModifiedDate = true;
};

// A failed source: its path and the store's error text.
struct TScanFailure {
    std::string source;
    std::string message;
};

// Classifies a target: a folder (walked, or read through the MFT when it is
// the mount point of an NTFS volume whose device can be read, or when the
// full-volume option asks for it), an NTFS device or image, an ".mft" dump,
// a ".csv"/".tsv" result file. nullopt with the reason when it is none.
std::optional<TScanTarget> ResolveScanTarget(const std::string& text, bool fullScanNTFSIfPossible,
                                             std::string& reason);

class TScanSession {
  public:
    TScanSession() = default;
    ~TScanSession();
    TScanSession(const TScanSession&) = delete;
    TScanSession& operator=(const TScanSession&) = delete;

    // Whether Wait numbers the records in name order (the views need it; a
    // summary does not).
    void SetNameOrder(bool numbered) { FNameOrder = numbered; }
    // Creates one store per target (in order) and starts its worker.
    void Start(const std::vector<TScanTarget>& targets, const TScanOptions& options);
    bool Finished() const;
    // The combined progress of the running workers.
    TOverallProgress Progress() const;
    void Cancel();
    // Waits for the workers, reporting progress every interval through
    // onProgress on the calling thread, then finishes the results.
    void Wait(const std::function<void(const TOverallProgress&)>& onProgress = {},
              std::chrono::milliseconds interval = std::chrono::milliseconds(100));

    // Results (after Wait): the stores that succeeded, in target order.
    TNTFS_FILES_ARRAY& Stores() { return FStores; }
    const TNTFS_FILES_ARRAY& Stores() const { return FStores; }
    const std::vector<TScanFailure>& Failures() const { return FFailures; }
    const std::vector<TDiskSizeInfo>& ds() const { return FDs; }
    // Sums of all roots' subtree totals.
    const TMFT_RECORD& rootmftmulti() const { return FRootMulti; }
    bool Cancelled() const { return FCancelled; }
    double ElapsedSeconds() const { return FElapsed; }
    // "Scan complete in 1.23 seconds", " (canceled)" appended when cancelled.
    std::string StatusText() const;

  private:
    void FinishResults();

    std::vector<TScanTarget> FTargets;
    TNTFS_FILES_ARRAY FStores;
    std::vector<std::unique_ptr<TMFTThread>> FThreads;
    std::vector<TScanFailure> FFailures;
    std::vector<TDiskSizeInfo> FDs;
    TMFT_RECORD FRootMulti{};
    std::chrono::steady_clock::time_point FStart;
    double FElapsed = 0;
    bool FCancelled = false;
    bool FNameOrder = true;
    // Signalled by each worker as it ends, so Wait returns at once.
    std::mutex FEndedLock;
    std::condition_variable FEnded;
};

}  // namespace plenova
