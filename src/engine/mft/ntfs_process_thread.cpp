/*
 * Decodes chunks of raw records on a thread of its own. ProcessRecords sets the chunk fields and
 * FRestart under FLock; Execute wakes, runs DecodeChunk and clears FBusy, which releases
 * WaitWhileBusy. The chunk is only borrowed, so its buffer must stay untouched until that wait
 * returns. An exception ends the thread for good.
 */
#include "engine/mft/ntfs_process_thread.h"

namespace plenova {

// FThread is the last member declared, so the lock, signals and flags exist before Execute uses
// them.
TNTFS_ProcessThread::TNTFS_ProcessThread(TNTFS_FILES& store)
    : FNF(store), FThread(&TNTFS_ProcessThread::Execute, this) {}

TNTFS_ProcessThread::~TNTFS_ProcessThread() {
    // Execute tests FTerminate before decoding, so without this wait a chunk just handed over
    // could be dropped.
    WaitWhileBusy();
    {
        std::lock_guard lock(FLock);
        FTerminate = true;
    }
    FSignalRestart.notify_one();
    FThread.join();
}

void TNTFS_ProcessThread::ProcessRecords(uint64_t firstRecNo, int32_t count, uint8_t* chunk) {
    WaitWhileBusy();
    {
        std::lock_guard lock(FLock);
        FFromMFTRecNo = firstRecNo;
        FRecordsToProcess = count;
        FMFTData = chunk;
        // Set here rather than by the thread, or a wait right after the hand-over could return
        // before the thread wakes.
        FBusy.store(true, std::memory_order_release);
        FRestart = true;
    }
    FSignalRestart.notify_one();
}

void TNTFS_ProcessThread::WaitWhileBusy() {
    std::unique_lock lock(FLock);
    FSignalIdle.wait(lock, [this] { return WasError() || !FBusy.load(std::memory_order_acquire); });
}

void TNTFS_ProcessThread::Execute() {
    while (true) {
        {
            std::unique_lock lock(FLock);
            FSignalRestart.wait(lock, [this] { return FRestart || FTerminate; });
            if (FTerminate) return;
            FRestart = false;
        }
        try {
            DecodeChunk();
        } catch (const std::exception& e) {
            std::lock_guard lock(FLock);
            // Written before FWasError is released, so whoever sees the flag reads a complete
            // message.
            FErrorMessage = e.what();
            FWasError.store(true, std::memory_order_release);
            FBusy.store(false, std::memory_order_release);
            FSignalIdle.notify_all();
            return;  // the reader raises the message at its next chunk
        }
        {
            std::lock_guard lock(FLock);
            FBusy.store(false, std::memory_order_release);
        }
        FSignalIdle.notify_all();
    }
}

void TNTFS_ProcessThread::DecodeChunk() {
    const size_t recordSize = FNF.FVolData.BytesPerFileRecordSegment;
    const uint64_t limit = static_cast<uint64_t>(FNF.FVolData.MftValidDataLength) / recordSize;
    // With 10240 valid bytes and 1024-byte records the limit is 10: a chunk of 4 from record 8
    // decodes 8 and 9.
    for (int32_t i = 0; i < FRecordsToProcess && FFromMFTRecNo < limit; ++i) {
        uint8_t* raw = FMFTData + static_cast<size_t>(i) * recordSize;
        try {
            FNF.DecodeAndStore(raw, FFromMFTRecNo, false, FScratch, FLinks);
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("error processmftrecord " + std::to_string(FScratch.RecNo) +
                                     " " + std::to_string(FFromMFTRecNo));
        }
        ++FFromMFTRecNo;
    }
    FStoredRecords.store(static_cast<int64_t>(FNF.FFileList.size()), std::memory_order_relaxed);
    FStoredFolders.store(static_cast<int64_t>(FNF.FDirList.size()), std::memory_order_relaxed);
    FDeferredRecords.store(static_cast<int64_t>(FNF.FOOSFileList.size()),
                           std::memory_order_relaxed);
}

}  // namespace plenova
