/*
 * Runs a scan on a thread of its own and sums up the progress of several. Start hooks the store's
 * progress reports before the thread begins, the hook copies them into atomics, and Execute fills
 * the store, runs the step after it and raises FTerminated last. OverallProgress only loads
 * atomics, so it can be called while scans run.
 */
#include "engine/scan_thread.h"

#include <cmath>

#include "engine/failure_text.h"
#include "engine/file_name_encoding.h"

namespace plenova {

TMFTThread::TMFTThread(TNTFS_FILES& store) : _m(store) {}

TMFTThread::~TMFTThread() {
    // Nothing is cancelled here: this blocks until the scan ends. The join comes first because the
    // scan thread may still be calling OnProgress.
    if (FThread.joinable()) FThread.join();
    // The store outlives its scan: nothing it does later reports to a
    // thread object that is gone.
    _m.OnProgress = nullptr;
}

void TMFTThread::Start(TProgressRelay relay, TFinishedSignal finished) {
    FRelay = std::move(relay);
    FFinished = std::move(finished);
    _m.OnProgress = [this](int32_t, int32_t percent, int64_t files, int64_t folders) {
        _percent.store(percent, std::memory_order_relaxed);
        _numfiles.store(files, std::memory_order_relaxed);
        _numdirs.store(folders, std::memory_order_relaxed);
        if (FRelay) FRelay(*this);
    };
    FThread = std::thread(&TMFTThread::Execute, this);
}

void TMFTThread::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void TMFTThread::Execute() {
    // An exception that left the thread function would end the program, so it becomes the store's
    // error. A failed read also skips the step after it.
    try {
        _m.ProcessMFTRecords(Exclude);
        if (AfterRead)
            AfterRead(_m);
        else
            _m.CalculateDirSizes(true, _m.WasCSVFile, _m.CSVHasFilesFlag, false, false);
    } catch (const std::exception& e) {
        _m.SetError(std::string_view(FailureText(e, "read " + Utf16ToBytes(_m.FSource))));
    }
    // The release pairs with the acquire in Terminated(): whoever sees true also sees what the
    // scan wrote. The signal then still runs on this thread, so it must not call WaitFor or
    // destroy this object, which would join the thread to itself.
    FTerminated.store(true, std::memory_order_release);
    if (FFinished) FFinished();
}

TOverallProgress OverallProgress(const std::vector<const TMFTThread*>& threads) {
    TOverallProgress overall;
    if (threads.empty()) return overall;
    double totalRecords = 0;
    bool allMft = true;
    for (const TMFTThread* t : threads) {
        const int32_t records = t->_m.NumMFTRecords.load(std::memory_order_relaxed);
        allMft = allMft && records > 0;
        totalRecords += records;
        overall.files += t->_numfiles.load(std::memory_order_relaxed);
        overall.folders += t->_numdirs.load(std::memory_order_relaxed);
    }
    // One store without a record count is enough to switch all of them to the plain average.
    if (allMft) {
        int64_t sum = 0;
        for (const TMFTThread* t : threads)
            sum +=
                std::llrint(t->_percent.load(std::memory_order_relaxed) *
                            (t->_m.NumMFTRecords.load(std::memory_order_relaxed) / totalRecords));
        // Each share is rounded by itself, so the sum can pass 100: six equal stores at 100
        // percent give 6 x 17 = 102.
        overall.percent = static_cast<int32_t>(std::min<int64_t>(sum, 100));
    } else {
        int64_t sum = 0;
        for (const TMFTThread* t : threads)
            sum += t->_percent.load(std::memory_order_relaxed);
        overall.percent = static_cast<int32_t>(sum / static_cast<int64_t>(threads.size()));
    }
    return overall;
}

}  // namespace plenova
