/*
 * Keeps a scan result current by watching its folders and merging what changes into the document.
 * Monitor threads post their batches to this object's thread, where Received gathers them per
 * store in FPending and ApplySoon starts two timers; when either fires, ApplyPending offers
 * everything gathered to the document. MountsChanged feeds the same list from the mount table.
 * Watches and pending entries hold plain pointers to stores, so Stop has to run before a result
 * goes away.
 */
#include "gui/live_results.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "gui/gui_text.h"
#include "gui/result_document.h"
#include "views/size_format.h"
#include "views/view_source.h"

namespace plenova {

namespace {

constexpr int kQuietMs = 250;
constexpr int kCapMs = 2000;

// An empty file list is left out too, as it holds nothing that a change could be merged into.
bool Watchable(const TNTFS_FILES& store) {
    return store.FSourceKind == TSourceKind::Slow && HasLocalPaths(store) &&
           !store.FFileList.empty();
}

}  // namespace

TLiveResults::TLiveResults(TResultDocument& document, bool enabled, QObject* parent)
    : QObject(parent), FDocument(document), FEnabled(enabled) {
    FQuiet.setSingleShot(true);
    FQuiet.setInterval(kQuietMs);
    FCap.setSingleShot(true);
    FCap.setInterval(kCapMs);
    connect(&FQuiet, &QTimer::timeout, this, [this] { ApplyPending(); });
    connect(&FCap, &QTimer::timeout, this, [this] { ApplyPending(); });
    // Taken when scanning begins, not when it ends: a folder read early can change while the
    // others are still being read. Watch passes this time to each monitor.
    connect(&FDocument, &TResultDocument::ModeChanged, this, [this](TWindowMode mode) {
        if (mode == TWindowMode::Scanning)
            FScanStarted =
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                    .count();
    });
    // Acts on the announcement, before the result is cleared, while the stores that the watches
    // point to are still there.
    connect(&FDocument, &TResultDocument::AboutToChange, this, [this](TResultChange why) {
        if (why == TResultChange::Cleared) Stop();
    });
    // After a scan, Start empties FPending first, so the check for waiting changes matters only
    // for the other kinds of change.
    connect(&FDocument, &TResultDocument::Changed, this, [this](TResultChange why) {
        if (why == TResultChange::Scanned) Start();
        // Changes that came while the result was busy are read now.
        if (!FPending.empty() && !FQuiet.isActive() && FDocument.Idle()) FQuiet.start();
    });
}

// Joins the monitor threads while the members their handlers use still exist. Calls still queued
// for this object are discarded by Qt when it is destroyed.
TLiveResults::~TLiveResults() {
    Stop();
}

void TLiveResults::SetEnabled(bool enabled) {
    // Without this early return, setting the same value again would tear down every watch and
    // build it anew.
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    if (!enabled)
        Stop();
    else if (FDocument.Idle())
        Start();
}

void TLiveResults::Start() {
    // Starting twice must not leave two monitors on one store, so each start begins from nothing.
    Stop();
    if (!FEnabled || !FDocument.Result()) return;
    // The others (result files, dumps, raw volumes, devices) are what they
    // were when read: logged, the status line keeps the scan's outcome.
    for (const auto& store : FDocument.Result()->Session->Stores()) {
        if (Watchable(*store))
            Watch(*store);
        else
            WriteLogLine(u"Not watched for changes: " + store->FSource);
    }
}

void TLiveResults::Stop() {
    // Calls already queued carry the old number and do nothing when they arrive; otherwise they
    // could touch stores of a result that is gone.
    ++FGeneration;
    FWatches.clear();  // each monitor joins its thread
    FPending.clear();
    FQuiet.stop();
    FCap.stop();
}

// The monitor's handlers run on its thread: they post to this object and
// never wait for the GUI thread.
void TLiveResults::Watch(TNTFS_FILES& store) {
    auto monitor = std::make_unique<TFolderMon>();
    const unsigned generation = FGeneration;
    TNTFS_FILES* watched = &store;
    // Wraps a call so that it runs later on this object's thread. The generation is compared when
    // the call runs, not when it is posted, so a Stop in between still cancels it.
    auto post = [this, generation](auto call) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, call = std::move(call)] {
                if (generation == FGeneration) call();
            },
            Qt::QueuedConnection);
    };
    // The batch is captured by value, because the queued call runs after the handler and its
    // reference have ended.
    monitor->OnFolderChange = [post, this, watched](TFolderMon&,
                                                    const std::vector<TFolderItemInfo>& batch) {
        post([this, watched, batch] { Received(watched, batch, false); });
    };
    // No list of changes comes with an overflow, so an empty batch is recorded with the lost flag
    // set.
    monitor->OnOverflow = [post, this, watched](TFolderMon&) {
        post([this, watched] {
            emit StatusText(Tr("Many changes at once: updating") + u' ' +
                            ToQString(watched->FSource));
            Received(watched, {}, true);
        });
    };
    monitor->OnWatching = [post, this](TFolderMon&, const TWatchCoverage& coverage) {
        // Folders that could not be read are marked by the scan already.
        if (!coverage.limited) return;
        post([this, coverage] {
            emit StatusText(Tr("Live updates cover %1 of %2 folders")
                                .arg(coverage.watched)
                                .arg(coverage.folders) +
                            QStringLiteral(" (fs.inotify.max_user_watches = ") +
                            QString::number(coverage.limit) + u')');
        });
    };
    // Posting is essential here: Unwatch destroys the monitor, which joins its thread, and a
    // thread cannot join itself.
    monitor->OnStopped = [post, this, watched](TFolderMon&, const std::string& reason) {
        post([this, watched, reason] {
            // Said once: the mount table may have told of it first.
            if (!Unwatch(watched)) return;
            emit StatusText(QString::fromStdString(reason) + QStringLiteral("; ") +
                            Tr("results are no longer live"));
        });
    };
    monitor->SetFolder(Utf16ToBytes(store.FSource));
    monitor->SetMonitoredChanges(ctFileName | ctDirName | ctAttr | ctSize | ctLastWriteTime);
    monitor->SetMonitorSubFolders(true);
    // What changed between the scan's start and the watches is listed again.
    monitor->SetChangedSince(FScanStarted);
    // A monitor that fails to start ends with this scope and gets no entry in FWatches; Start goes
    // on with the next store.
    try {
        monitor->Activate();
    } catch (const std::exception& error) {
        WriteLogLine(std::string("Not watched for changes: ") + error.what());
        return;
    }
    // This snapshot is the baseline against which MountsChanged compares later tables.
    TMountsOfFolder mounts = MountsOfFolder(monitor->Folder(), ReadMountTable());
    FWatches.push_back({&store, std::move(monitor), std::move(mounts)});
}

// Erasing the entry destroys its monitor. Changes already gathered for the store stay in FPending
// and are still applied.
bool TLiveResults::Unwatch(TNTFS_FILES* store) {
    return std::erase_if(FWatches, [store](const TWatch& watch) { return watch.store == store; }) >
           0;
}

// Keeps one entry per store, made on first use. The reference holds only until FPending next grows
// or is cleared.
TScanResult::TDiskChanges& TLiveResults::PendingOf(TNTFS_FILES* store) {
    auto pending = std::find_if(FPending.begin(), FPending.end(),
                                [store](const auto& p) { return p.store == store; });
    if (pending != FPending.end()) return *pending;
    FPending.push_back({store, {}, false, {}, {}});
    return FPending.back();
}

void TLiveResults::Received(TNTFS_FILES* store, std::vector<TFolderItemInfo> changes, bool lost) {
    TScanResult::TDiskChanges& pending = PendingOf(store);
    pending.changes.insert(pending.changes.end(), std::make_move_iterator(changes.begin()),
                           std::make_move_iterator(changes.end()));
    // Once set, the flag stays until the entry is applied; a later complete batch does not make up
    // for the lost one.
    pending.lost = pending.lost || lost;
    ApplySoon();
}

// Each change restarts the quiet timer, but the cap runs on from the first one. Changes arriving
// every 100 ms would put off the 250 ms timer for as long as they came; the cap still applies them
// after 2000 ms.
void TLiveResults::ApplySoon() {
    FQuiet.start();
    if (!FCap.isActive()) FCap.start();
}

void TLiveResults::MountsChanged() {
    if (FWatches.empty()) return;
    const std::vector<TMountEntry> table = ReadMountTable();
    // Collected here and unwatched after the loop, since erasing from FWatches inside it would
    // invalidate the iteration.
    std::vector<TNTFS_FILES*> gone;
    for (TWatch& watch : FWatches) {
        const std::string& source = watch.monitor->Folder();
        TMountsOfFolder now = MountsOfFolder(source, table);
        if (now.holder != watch.mounts.holder) {
            // Its own file system went, or another one covers it now.
            const bool unmounted = std::none_of(table.begin(), table.end(), [&](const auto& m) {
                return m.id == watch.mounts.holder;
            });
            // If the old holder's id is missing from the table it was unmounted; if it is still
            // listed, another mount now lies over it.
            emit StatusText(QString::fromLocal8Bit(source.data(), qsizetype(source.size())) + u' ' +
                            (unmounted ? Tr("was unmounted") : Tr("is covered by another mount")) +
                            QStringLiteral("; ") + Tr("results are no longer live"));
            gone.push_back(watch.store);
            continue;
        }
        // Paths below the source, as the monitor names them.
        const size_t cut = source == "/" ? 1 : source.size() + 1;
        // set_difference needs both lists sorted. The cut drops the source and its slash: below
        // "/home" 6 characters go and "/home/data" becomes "data"; the root is itself the slash,
        // so only 1 goes.
        auto below = [cut](const std::vector<std::string>& from,
                           const std::vector<std::string>& not_in) {
            std::vector<std::string> paths;
            std::set_difference(from.begin(), from.end(), not_in.begin(), not_in.end(),
                                std::back_inserter(paths));
            for (std::string& path : paths)
                path.erase(0, cut);
            return paths;
        };
        std::vector<std::string> mounted = below(now.inside, watch.mounts.inside);
        std::vector<std::string> unmounted = below(watch.mounts.inside, now.inside);
        // Must follow the two comparisons, which still read the old mounts.
        watch.mounts = std::move(now);
        if (mounted.empty() && unmounted.empty()) continue;
        // With the mount gone, the folder beneath it shows again at the same path, so the monitor
        // is told to watch it anew.
        for (const std::string& folder : unmounted)
            watch.monitor->WatchAgain(folder);
        TScanResult::TDiskChanges& pending = PendingOf(watch.store);
        pending.mounted.insert(pending.mounted.end(), mounted.begin(), mounted.end());
        pending.unmounted.insert(pending.unmounted.end(), unmounted.begin(), unmounted.end());
        ApplySoon();
    }
    for (TNTFS_FILES* store : gone)
        Unwatch(store);
}

void TLiveResults::ApplyPending() {
    if (FPending.empty()) return;
    // Busy (a filter, a removal, a drawing): tried again when it is done.
    if (!FDocument.Idle() || !FDocument.ApplyDiskChanges(FPending)) return;
    // Reached only when the document took the changes; after a refusal they stay for the next
    // attempt. Both timers stop, or a cap still running would cut short the wait of the next
    // batch.
    FPending.clear();
    FQuiet.stop();
    FCap.stop();
}

}  // namespace plenova
