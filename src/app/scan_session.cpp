/*
 * Takes a list of targets through to finished, totalled results. Start makes one store per target
 * and a worker for each that could be opened; the workers fill the stores on their own threads and
 * call NotifyWorkerEnded. Once Finished() holds, Finish joins them, and FinishResults drops failed
 * stores, cuts subtrees out and adds up the totals; Wait does the waiting and the finishing in one
 * call. FTargets and FStores are parallel by index, and FDs is rebuilt to match them, so whatever
 * removes an entry must remove it from both lists.
 */
#include "app/scan_session.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/device/device_paths.h"
#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "engine/mft/volume_source.h"
#include "engine/name_sort.h"
#include "engine/saturating.h"
#include "filter/filter_parse.h"
#include "filter/walk_exclude_filter.h"
#include "resultfile/csv_export.h"
#include "views/node_lookup.h"

namespace plenova {

namespace {

namespace fs = std::filesystem;

}  // namespace

TScanSession::~TScanSession() {
    // Cancel first, or clearing the threads would sit through the rest of each scan.
    Cancel();
    FThreads.clear();  // each waits for its scan
}

// Appends to FStores and FThreads without emptying them, and replaces the filter that running
// workers point at, so a session is started once.
void TScanSession::Start(const std::vector<TScanTarget>& targets, const TScanOptions& options) {
    FTargets = targets;
    FExclude = WalkExcludeFilter(options.FilterExclude, options.MatchEntirePath);
    FStart = std::chrono::steady_clock::now();
    const double offset = LocalTimeOffsetDays();
    WriteLogLine("ShowMaxModifiedDate=" + std::string(options.ShowMaxModifiedDate ? "1" : "0"));
    for (size_t i = 0; i < targets.size(); ++i) {
        const TScanTarget& t = targets[i];
        const bool full = !t.fullScanVolume.empty();
        WriteLogLine(full                              ? "FullNTFSScanForFolder TRUE"
                     : t.source == TSourceKind::Volume ? "NTFS with full elevation"
                     : t.kind == DT_CSVFILE            ? "CSV scan"
                     : t.kind == DT_MFTFILE            ? "Drive " + t.path + "scan"
                                                       : "Folder/subst/network/MTP scan");
        std::unique_ptr<TNTFS_FILES> store;
        try {
            // A full-volume target still carries the kind and source of a plain folder, so
            // fullScanVolume decides here and swaps in both the source kind and the mount point.
            store = std::make_unique<TNTFS_FILES>(full ? TSourceKind::Volume : t.source,
                                                  BytesToUtf16(full ? t.fullScanVolume : t.path));
        } catch (const std::exception& e) {
            // A source refused at opening (an invalid dump) is a failed
            // store without a worker.
            store = std::make_unique<TNTFS_FILES>(TSourceKind::Slow, BytesToUtf16(t.path));
            store->SetError(std::string_view(e.what()));
            FStores.push_back(std::move(store));
            // The null entry keeps FThreads in step with FStores; the loops over the threads skip
            // it.
            FThreads.push_back(nullptr);
            continue;
        }
        store->index = static_cast<int32_t>(i);
        store->Fgmttimeoffset = offset;
        store->FShowMaxModifiedDate = options.ShowMaxModifiedDate;
        auto thread = std::make_unique<TMFTThread>(*store);
        // A full-volume read keeps everything: the folder is cut out after.
        if (!full) {
            // A borrowed pointer: FExclude must outlive the threads.
            thread->Exclude = FExclude.get();
            // The filters are captured by value because the callback runs on the worker, when the
            // caller's options may be gone.
            thread->AfterRead = [filters = options.Filters()](TNTFS_FILES& s) {
                ApplyFilters(s, filters, TFilterPass::AfterScan);
            };
        }
        FStores.push_back(std::move(store));
        FThreads.push_back(std::move(thread));
    }
    // Started only when both lists are complete: a worker that ends early leads to Finished(),
    // which must not walk FThreads while it still grows.
    for (auto& thread : FThreads)
        if (thread) thread->Start({}, [this] { NotifyWorkerEnded(); });
}

void TScanSession::NotifyWorkerEnded() {
    {
        // Holding the lock keeps the signal from falling between Wait's test of Finished() and its
        // going to sleep. It is released before the outside callback runs.
        std::lock_guard lock(FEndedLock);
        FEnded.notify_all();
    }
    if (FOnWorkerEnded) FOnWorkerEnded();
}

// Targets without a worker count as ended, so the answer is also true before Start and after
// Finish, when the list is empty.
bool TScanSession::Finished() const {
    for (const auto& thread : FThreads)
        if (thread && !thread->Terminated()) return false;
    return true;
}

// Takes no lock, so it must not overlap Finish, which empties FThreads.
TOverallProgress TScanSession::Progress() const {
    std::vector<const TMFTThread*> threads;
    for (const auto& thread : FThreads)
        if (thread) threads.push_back(thread.get());
    return OverallProgress(threads);
}

// Only asks the stores to stop; joining the workers is left to Finish or the destructor.
void TScanSession::Cancel() {
    for (auto& store : FStores)
        store->CancelProcess();
}

void TScanSession::Wait(const std::function<void(const TOverallProgress&)>& onProgress,
                        std::chrono::milliseconds interval) {
    std::unique_lock lock(FEndedLock);
    while (!Finished()) {
        if (onProgress) {
            // Unlocked during the callback, so a slow onProgress does not hold up a worker that is
            // ending in NotifyWorkerEnded.
            lock.unlock();
            onProgress(Progress());
            lock.lock();
        }
        FEnded.wait_for(lock, interval, [this] { return Finished(); });
    }
    lock.unlock();
    Finish();
}

void TScanSession::Finish() {
    for (auto& thread : FThreads)
        if (thread) thread->WaitFor();
    // Taken after the joins but before the results are worked on, so the time covers opening and
    // reading the sources only.
    FElapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    // Read before failed stores are dropped. Cancel goes to every store, so the first one answers
    // for all.
    FCancelled = !FStores.empty() && FStores.front()->Cancelled();
    // The threads refer to the stores, which FinishResults moves, replaces and destroys, so they
    // go first.
    FThreads.clear();
    FinishResults();
}

void TScanSession::FinishResults() {
    // Failed stores are reported and dropped.
    std::vector<TScanTarget> targets;
    TNTFS_FILES_ARRAY kept;
    for (size_t i = 0; i < FStores.size(); ++i) {
        TNTFS_FILES& store = *FStores[i];
        if (store.WasError || !store.MFTRoot) {
            const std::string message =
                store.WasError ? Utf16ToBytes(store.ErrorMEssage) : std::string("nothing was read");
            FFailures.push_back({FTargets[i].path, message});
            WriteLogLine("Error: " + message + " [" + FTargets[i].path + "]");
            continue;
        }
        kept.push_back(std::move(FStores[i]));
        targets.push_back(FTargets[i]);
    }
    FStores = std::move(kept);
    FTargets = std::move(targets);

    // A folder read through its whole volume keeps only its subtree.
    for (size_t i = 0; i < FStores.size(); ++i) {
        const TScanTarget& t = FTargets[i];
        if (t.fullScanVolume.empty()) continue;
        std::error_code ignored;
        // Both ends have links resolved, so the rest follows the volume's own tree:
        // /mnt/win/docs/a on /mnt/win gives "docs/a", and the mount point itself gives ".".
        const std::string relative =
            fs::relative(fs::weakly_canonical(t.path, ignored), t.fullScanVolume, ignored).string();
        PMFT_RECORD folder =
            relative == "." ? FStores[i]->MFTRoot
                            : FindRecordByPath(FStores[i]->MFTRoot, BytesToUtf16(relative), u'/');
        if (!folder) {
            FFailures.push_back({t.path, "the folder was not found on its volume"});
            FStores.erase(FStores.begin() + static_cast<long>(i));
            FTargets.erase(FTargets.begin() + static_cast<long>(i));
            // The next entry has moved into this place. At i = 0 the unsigned value wraps round
            // and the loop's ++i brings it back to 0.
            --i;
            continue;
        }
        auto subtree =
            std::make_unique<TNTFS_FILES>(TSourceKind::Subtree, BytesToUtf16(t.path), folder);
        subtree->index = static_cast<int32_t>(i);
        subtree->ProcessMFTRecords();
        // Taken over now, because the assignment below destroys the volume's store.
        subtree->FLinkedFiles = FStores[i]->FLinkedFiles;
        subtree->CalculateDirSizes(true, false, false, false, true);
        FStores[i] = std::move(subtree);
    }

    // Name-order numbers are for the views; totals alone do without them.
    if (FNameOrder) {
        int32_t index = 1;
        for (auto& store : FStores)
            SetNameSortIndex(store->MFTRoot, index);
    }

    RefreshTotals();
}

void TScanSession::RefreshTotals() {
    FRootMulti = TMFT_RECORD{};
    FRootMultiPart = TFolderPart{};
    // Points into this same object and is cleared by the reset above, so it is set again each
    // time; a copied session would point at the original's counts.
    FRootMulti.Folder = &FRootMultiPart;
    FDs.clear();
    for (size_t i = 0; i < FStores.size(); ++i) {
        const TNTFS_FILES& store = *FStores[i];
        // A result file's recorded capacity comes first, then the portable device's own figures,
        // then what the system reports for the path.
        TDiskSizeInfo info =
            store.WasCSVFile && store.CSVDinfo.hastotalandfreespace ? store.CSVDinfo
            : store.FMTPDevice ? DeviceDiskSizeInfo(*store.FMTPDevice, FTargets[i].path)
                               : GetDiskSizeInfo(FTargets[i].path);
        if (const TMFT_RECORD* root = store.MFTRoot) {
            // Used space becomes what the scan allocated to the root's tree, replacing the file
            // system's figure.
            info.usedspace = root->SubFoldersTotSizeAlloc;
            AddSaturating(FRootMulti.SubFoldersTotSize, root->SubFoldersTotSize);
            AddSaturating(FRootMulti.SubFoldersTotSizeAlloc, root->SubFoldersTotSizeAlloc);
            FRootMultiPart.SubFoldersNumFiles += root->SubFoldersNumFiles();
            FRootMultiPart.SubFoldersNumDirs += root->SubFoldersNumDirs();
        }
        // Pushed even without a root, so that FDs[i] belongs to FStores[i].
        FDs.push_back(info);
    }
}

TDiskSizeInfo TScanSession::CapacityOf(const TViewSource& source) const {
    // Bounded by both lists because FDs is empty until the results are finished.
    for (size_t i = 0; i < FStores.size() && i < FDs.size(); ++i)
        if (FStores[i].get() == source.Store) return FDs[i];
    return SourceCapacity(source);
}

std::string TScanSession::StatusText() const {
    char text[96];
    if (FCancelled)
        std::snprintf(text, sizeof text, "Scan cancelled after %1.2f seconds: results incomplete",
                      FElapsed);
    else
        std::snprintf(text, sizeof text, "Scan complete in %1.2f seconds", FElapsed);
    return text;
}

}  // namespace plenova
