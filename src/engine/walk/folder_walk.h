// The folder walk: every source that is not read through a master file
// table is walked with bulk directory reads, subtrees handed to worker
// threads while fewer than (processors - 1) run.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_set>

#include "engine/ntfs_files.h"
#include "filter/filter_types.h"

namespace plenova {

// State shared by every thread of one walk: the record counter, the lists
// and the worker list change under SlowScanCrit; the counters are atomic.
struct TWalkState {
    uint64_t nextRecNo = 24;
    // Counters read without the lock for progress; changed with the records.
    std::atomic<int64_t> folders{0};
    std::atomic<int64_t> files{0};
    std::atomic<int64_t> foldersProcessed{0};
    std::atomic<double> score{0};  // 0..1, split equally among subfolders
    std::atomic<int64_t> unreadableFolders{0};
    std::atomic<size_t> liveWorkers{0};
    TFilters_AND include;
    TFilters_AND exclude;
    bool fullPath = false;
    bool forceSimple = false;
    // Inodes with several links already counted: (device, inode).
    std::unordered_set<uint64_t> countedInodes;
    std::thread::id scanThread;
};

// One subtree walked on a worker thread.
class TSlowScanThread {
  public:
    TSlowScanThread(TNTFS_FILES& store, TWalkState& state, PMFT_RECORD parent, int dirFd,
                    uint64_t device, double folderScore);
    ~TSlowScanThread();
    bool ThreadComplete() const { return FComplete.load(std::memory_order_acquire); }

  private:
    TNTFS_FILES& FNF;
    TWalkState& FState;
    PMFT_RECORD FParentRec;
    int FDirFd;
    uint64_t FDevice;
    double FFolderScore;
    std::atomic<bool> FComplete{false};
    std::thread FThread;
};

// Worker limit: logical processors minus one (none with one processor).
unsigned SlowScanWorkerLimit();

}  // namespace plenova
