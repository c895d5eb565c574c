// The decoding half of an MFT pass: a thread that decodes and stores one
// chunk of raw records while the reader fills the other chunk buffer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/ntfs_files.h"

namespace plenova {

class TNTFS_ProcessThread {
  public:
    explicit TNTFS_ProcessThread(TNTFS_FILES& store);  // starts at once
    ~TNTFS_ProcessThread();                            // waits, then stops the thread

    // Hands a chunk over once the previous one is done.
    void ProcessRecords(uint64_t firstRecNo, int32_t count, uint8_t* chunk);
    // Returns when the current chunk is done, or at once after an error.
    void WaitWhileBusy();

    bool WasError() const { return FWasError.load(std::memory_order_acquire); }
    // Valid once WasError() is true.
    const std::string& ErrorMessage() const { return FErrorMessage; }

    // Counts published after every chunk, for the reader's progress.
    int64_t StoredRecords() const { return FStoredRecords.load(std::memory_order_relaxed); }
    int64_t StoredFolders() const { return FStoredFolders.load(std::memory_order_relaxed); }
    int64_t DeferredRecords() const { return FDeferredRecords.load(std::memory_order_relaxed); }

  private:
    void Execute();
    void DecodeChunk();

    TNTFS_FILES& FNF;
    std::mutex FLock;
    std::condition_variable FSignalRestart;  // a chunk was handed over, or stop
    std::condition_variable FSignalIdle;     // the chunk is done
    bool FRestart = false;
    bool FTerminate = false;
    std::atomic<bool> FBusy{false};
    std::atomic<bool> FWasError{false};
    std::string FErrorMessage;
    uint64_t FFromMFTRecNo = 0;
    int32_t FRecordsToProcess = 0;
    uint8_t* FMFTData = nullptr;
    std::atomic<int64_t> FStoredRecords{0};
    std::atomic<int64_t> FStoredFolders{0};
    std::atomic<int64_t> FDeferredRecords{0};
    TMFT_DECODED_RECORD FScratch;
    THardLinkList FLinks;
    std::thread FThread;
};

}  // namespace plenova
