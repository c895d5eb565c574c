// The folder walk: every source that is not read through a master file
// table is walked with bulk directory reads, subtrees handed to worker
// threads while fewer than (processors - 1) run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/counted_inodes.h"
#include "engine/ntfs_files.h"
#include "engine/walk/walk_exclude.h"

namespace plenova {

// State shared by every thread of one walk. Each thread makes its records
// in arenas of its own and lists them in the store in batches, under
// SlowScanCrit (which also guards the worker list); the counters are atomic.
struct TWalkState {
    // A folder's entries take their numbers as one block.
    std::atomic<uint64_t> nextRecNo{24};
    // Counters read without the lock for progress.
    std::atomic<int64_t> folders{0};
    std::atomic<int64_t> files{0};
    std::atomic<int64_t> foldersProcessed{0};
    std::atomic<double> score{0};  // 0..1, split equally among subfolders
    std::atomic<int64_t> unreadableFolders{0};
    // Folders not listed, with why; under unreadLock (workers add to it).
    std::mutex unreadLock;
    std::vector<TUnreadFolder> unread;
    void NoteUnread(PMFT_RECORD folder, int error) {
        if (error != kUnreadCancelled) ++unreadableFolders;
        std::lock_guard lock(unreadLock);
        unread.push_back({folder, error});
    }
    std::atomic<size_t> liveWorkers{0};
    // Told each time a worker ends its subtree (the scan's own thread waits
    // for the last one).
    std::mutex workersLock;
    std::condition_variable workerEnded;
    void WorkerEnded() {
        {
            std::lock_guard lock(workersLock);
            --liveWorkers;
        }
        workerEnded.notify_all();
    }
    // What the walk leaves out as it goes; none when null.
    const TWalkExclude* exclude = nullptr;
    bool forceSimple = false;
    // Inodes with several links already counted: (device, inode); with the
    // store's FLinkedFiles under linksLock.
    std::mutex linksLock;
    TCountedInodes countedInodes;
    std::thread::id scanThread;
};

// A worker: walks the subtrees handed to it, one at a time. It stays alive
// between subtrees (creating a thread per subtree costs more than listing a
// small one) and ends with the walk.
class TSlowScanThread {
  public:
    TSlowScanThread(TNTFS_FILES& store, TWalkState& state);
    // Waits for the current subtree, ends the thread and hands its records
    // memory to the store; only on the store's own thread.
    ~TSlowScanThread();

    // Hands a subtree over; only while ThreadComplete() (the worker is idle).
    void Walk(PMFT_RECORD parent, int dirFd, uint64_t device, double folderScore);
    // The worker has no subtree to walk.
    bool ThreadComplete() const { return FComplete.load(std::memory_order_acquire); }

  private:
    void Execute();

    TNTFS_FILES& FNF;
    TWalkState& FState;
    // The worker's records and names, handed to the store when it ends.
    TRecordArena FRecords;
    TNameArena FNames;
    std::mutex FLock;
    std::condition_variable FSignal;
    bool FHasWork = false;
    bool FTerminate = false;
    PMFT_RECORD FParentRec = nullptr;
    int FDirFd = -1;
    uint64_t FDevice = 0;
    double FFolderScore = 0;
    std::atomic<bool> FComplete{true};
    std::thread FThread;
};

// Reports the walk's progress so far to the store's watcher, if any.
void ReportWalkProgress(TNTFS_FILES& store, const TWalkState& state);
// Ends a walk: keeps the count of unreadable folders and reports 100 %.
void FinishWalk(TNTFS_FILES& store, TWalkState& state);

// A matcher of the walk's exclude filter for one thread; null without one.
std::unique_ptr<TWalkExcludeMatcher> WalkExcludeMatcher(const TNTFS_FILES& store,
                                                        const TWalkState& state);

// Worker limit: the processors the process may run on, minus one, and at
// least four (none with one processor).
unsigned SlowScanWorkerLimit();

}  // namespace plenova
