#include "live/folder_monitor.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/mount_table.h"
#include "live/fanotify_reader.h"
#include "live/watch_tree.h"

namespace plenova {

namespace {

// A batch is handed over when the kernel has no more to give, or at this
// size: memory stays bounded under any burst.
constexpr size_t kMaxBatch = 4096;
// How long the rest of a burst is waited for before a batch is read.
constexpr int kGatherMs = 20;

uint32_t InotifyMask(TChangeTypes changes) {
    uint32_t mask = IN_ONLYDIR | IN_EXCL_UNLINK | IN_DELETE_SELF | IN_MOVE_SELF;
    if (changes & (ctFileName | ctDirName | ctCreationTime))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (changes & (ctSize | ctLastWriteTime)) mask |= IN_MODIFY | IN_CLOSE_WRITE;
    if (changes & (ctAttr | ctSecurityAttr)) mask |= IN_ATTRIB;
    if (changes & ctLastAccessTime) mask |= IN_ACCESS;
    return mask;
}

std::string Joined(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

// Changes of one read, coalesced: a name changed again and again is one
// faModified, and a change of a name that is new in the same batch adds
// nothing to it. A move's two halves are paired by their cookie.
class TBatch {
  public:
    void Add(std::string name, TFolderAction action, bool folder) {
        if (action == TFolderAction::faModified) {
            const auto last = FLast.find(name);
            if (last != FLast.end() &&
                (last->second == TFolderAction::faNew || last->second == TFolderAction::faModified))
                return;
        }
        FLast[name] = action;
        FItems.push_back({std::move(name), action, folder});
    }
    void MovedFrom(uint32_t cookie, std::string name, bool folder) {
        FPendingMoves[cookie] = FItems.size();
        Add(std::move(name), TFolderAction::faRenamedOld, folder);
    }
    // True when the move's first half was in this batch.
    bool MovedTo(uint32_t cookie, std::string name, bool folder) {
        const auto from = FPendingMoves.find(cookie);
        if (from == FPendingMoves.end()) return false;
        // The pair stays together: the new name goes right after the old.
        FItems.insert(FItems.begin() + long(from->second) + 1,
                      TFolderItemInfo{name, TFolderAction::faRenamedNew, folder});
        for (auto& [other, at] : FPendingMoves)
            if (at > from->second) ++at;
        FLast[name] = TFolderAction::faRenamedNew;
        FPendingMoves.erase(from);
        return true;
    }
    // The names moved away whose other half never came: they left the tree.
    std::vector<TFolderItemInfo> UnpairedMoves() {
        std::vector<TFolderItemInfo> left;
        for (const auto& [cookie, at] : FPendingMoves) {
            FItems[at].Action = TFolderAction::faRemoved;
            left.push_back(FItems[at]);
        }
        FPendingMoves.clear();
        return left;
    }
    size_t Size() const { return FItems.size(); }
    bool Empty() const { return FItems.empty(); }
    std::vector<TFolderItemInfo> Take() {
        FLast.clear();
        return std::exchange(FItems, {});
    }

  private:
    std::vector<TFolderItemInfo> FItems;
    std::unordered_map<std::string, TFolderAction> FLast;
    std::unordered_map<uint32_t, size_t> FPendingMoves;
};

}  // namespace

class TFolderMon::TWorker {
  public:
    // With a fanotify reader the file system is watched as a whole and
    // notifyFd is -1; otherwise notifyFd is an inotify descriptor.
    TWorker(TFolderMon& owner, int notifyFd, int wakeFd, std::unique_ptr<TFanotifyReader> fanotify)
        : FOwner(owner),
          FNotifyFd(notifyFd),
          FWakeFd(wakeFd),
          FFanotify(std::move(fanotify)),
          FWatches(notifyFd, InotifyMask(owner.MonitoredChanges()), owner.MonitorSubFolders(),
                   WatchBudget(WatchLimit()), owner.ChangedSince()) {
        FThread = std::thread([this] { Run(); });
    }
    ~TWorker() {
        FStopping.store(true);
        Wake();
        if (FThread.joinable()) FThread.join();
        if (FNotifyFd >= 0) ::close(FNotifyFd);
        if (FMounts >= 0) ::close(FMounts);
        ::close(FWakeFd);
    }

    bool UsesFanotify() const { return FFanotify != nullptr; }

    void WatchAgain(const std::string& folder) {
        {
            std::lock_guard lock(FAskedLock);
            FAsked.push_back(folder);
        }
        Wake();
    }

  private:
    void Wake() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(FWakeFd, &one, sizeof one);
    }

    // The folders asked for by WatchAgain: watched with what they hold.
    void TakeAsked() {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(FWakeFd, &count, sizeof count);
        std::vector<std::string> asked;
        {
            std::lock_guard lock(FAskedLock);
            asked.swap(FAsked);
        }
        for (const std::string& folder : asked)
            FWatches.AddBelow(folder, FStopping);
    }

    // Milliseconds until the folders without a watch are looked at; -1
    // (no time limit: no CPU use while nothing changes) when all have one.
    int WaitLimit() const {
        if (!FWatches.HasUnwatched()) return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            FNextLook - std::chrono::steady_clock::now());
        return int(std::max<int64_t>(left.count(), 0));
    }

    void LookAtUnwatched() {
        FNextLook = std::chrono::steady_clock::now() + FOwner.UnwatchedLookInterval();
        std::vector<TFolderItemInfo> items;
        for (std::string& folder : FWatches.TakeChangedUnwatched(FStopping))
            items.push_back({std::move(folder), TFolderAction::faModified, true, true});
        if (!items.empty() && FOwner.OnFolderChange && !FStopping.load())
            FOwner.OnFolderChange(FOwner, items);
    }

    void Run() {
        const int root =
            ::open(FOwner.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (root < 0) return Stopped(FOwner.Folder() + ": " + std::strerror(errno));
        // The file system marked as a whole: its unmounting is seen in the
        // mount table (fanotify does not report it).
        if (FFanotify) FollowMountOf(root);
        FWatches.AddTree(FOwner.Folder(), root, FStopping);
        ::close(root);
        if (FStopping.load()) return;
        if (FOwner.OnWatching) FOwner.OnWatching(FOwner, FWatches.Coverage());
        ReportChangedFolders();
        FNextLook = std::chrono::steady_clock::now() + FOwner.UnwatchedLookInterval();
        alignas(inotify_event) char buffer[64 * 1024];
        pollfd waits[3] = {{FFanotify ? FFanotify->Fd() : FNotifyFd, POLLIN, 0},
                           {FWakeFd, POLLIN, 0},
                           {FMounts, POLLPRI, 0}};
        const nfds_t count = FMounts >= 0 ? 3 : 2;
        while (!FStopping.load()) {
            const int ready = ::poll(waits, count, WaitLimit());
            if (ready < 0) {
                if (errno == EINTR) continue;
                return Stopped(std::string("waiting for changes failed: ") + std::strerror(errno));
            }
            if (FStopping.load()) return;
            if (ready == 0) {
                LookAtUnwatched();
                continue;
            }
            if (waits[1].revents) TakeAsked();
            if (count == 3 && waits[2].revents && !MountStillThere())
                return Stopped(FOwner.Folder() + " was unmounted");
            if (!(waits[0].revents & POLLIN)) continue;
            // A moment for the rest of a burst to arrive: fewer, fuller
            // batches, and a file written again and again is one change.
            if (::poll(&waits[1], 1, kGatherMs) > 0) {
                if (FStopping.load()) return;
                TakeAsked();
            }
            if (!(FFanotify ? ReadFanotify() : ReadChanges(buffer, sizeof buffer))) return;
        }
    }

    void FollowMountOf(int root) {
        struct statx info {};
        if (::statx(root, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0 ||
            !(info.stx_mask & STATX_MNT_ID))
            return;
        FMountId = info.stx_mnt_id;
        FMounts = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    }

    bool MountStillThere() const {
        for (const TMountEntry& mount : ReadMountTable())
            if (uint64_t(mount.id) == FMountId) return true;
        return false;
    }

    // The file system's changes: the same batches as inotify's.
    bool ReadFanotify() {
        std::vector<TFanotifyEvent> events;
        if (!FFanotify->Read(events)) {
            Stopped(std::string("reading changes failed: ") + std::strerror(errno));
            return false;
        }
        TBatch batch;
        using K = TFanotifyEvent::TKind;
        for (TFanotifyEvent& event : events) {
            switch (event.kind) {
                case K::Overflow:
                    Deliver(batch);
                    if (FOwner.OnOverflow) FOwner.OnOverflow(FOwner);
                    break;
                case K::RootGone:
                    batch.Add("", TFolderAction::faRemoved, true);
                    Deliver(batch);
                    Stopped(FOwner.Folder() + " was removed or moved");
                    return false;
                case K::New:
                    batch.Add(std::move(event.name), TFolderAction::faNew, event.folder);
                    break;
                case K::Removed:
                    batch.Add(std::move(event.name), TFolderAction::faRemoved, event.folder);
                    break;
                case K::Modified:
                    batch.Add(std::move(event.name), TFolderAction::faModified, event.folder);
                    break;
                case K::Renamed:
                    batch.Add(std::move(event.name), TFolderAction::faRenamedOld, event.folder);
                    batch.Add(std::move(event.newName), TFolderAction::faRenamedNew, event.folder);
                    break;
            }
            if (batch.Size() >= kMaxBatch) Deliver(batch);
        }
        Deliver(batch);
        return true;
    }

    // Everything the kernel holds now, handed over in batches. False when
    // the monitor stops.
    bool ReadChanges(char* buffer, size_t size) {
        TBatch batch;
        for (;;) {
            const ssize_t got = ::read(FNotifyFd, buffer, size);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) break;
            if (got <= 0) {
                Stopped(std::string("reading changes failed: ") +
                        (got < 0 ? std::strerror(errno) : "no data"));
                return false;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (!Take(*event, batch)) return false;
            }
            if (batch.Size() >= kMaxBatch) Deliver(batch);
        }
        Deliver(batch);
        return true;
    }

    // One event into the batch; false when it ends the monitor.
    bool Take(const inotify_event& event, TBatch& batch) {
        if (event.mask & IN_Q_OVERFLOW) {
            Deliver(batch);
            if (FOwner.OnOverflow) FOwner.OnOverflow(FOwner);
            return true;
        }
        const std::string* folder = FWatches.FolderOf(event.wd);
        if (event.mask & IN_IGNORED) {
            FWatches.Forget(event.wd);
            return true;
        }
        if (!folder) return true;  // a watch already let go
        const bool isRoot = folder->empty();
        if (event.mask & IN_UNMOUNT) {
            if (!isRoot) return true;
            Deliver(batch);
            Stopped(FOwner.Folder() + " was unmounted");
            return false;
        }
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            if (!isRoot) return true;  // the folder above reports it by name
            batch.Add("", TFolderAction::faRemoved, true);
            Deliver(batch);
            Stopped(FOwner.Folder() + " was removed or moved");
            return false;
        }
        if (event.len == 0) return true;
        const bool isFolder = event.mask & IN_ISDIR;
        std::string name = Joined(*folder, event.name);
        if (event.mask & IN_CREATE) {
            // Watched first, then reported: whoever lists it then misses nothing.
            if (isFolder) FWatches.AddBelow(name, FStopping);
            batch.Add(std::move(name), TFolderAction::faNew, isFolder);
        } else if (event.mask & IN_DELETE) {
            batch.Add(std::move(name), TFolderAction::faRemoved, isFolder);
        } else if (event.mask & IN_MOVED_FROM) {
            batch.MovedFrom(event.cookie, std::move(name), isFolder);
        } else if (event.mask & IN_MOVED_TO) {
            if (!batch.MovedTo(event.cookie, name, isFolder)) {
                if (isFolder) FWatches.AddBelow(name, FStopping);
                batch.Add(std::move(name), TFolderAction::faNew, isFolder);
            } else if (isFolder) {
                FWatches.Renamed(FPendingFolderMoves[event.cookie], name);
            }
        } else if (event.mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_ACCESS)) {
            batch.Add(std::move(name), TFolderAction::faModified, isFolder);
        }
        if ((event.mask & IN_MOVED_FROM) && isFolder)
            FPendingFolderMoves[event.cookie] = Joined(*folder, event.name);
        return true;
    }

    // Folders that changed before they were watched: listed again.
    void ReportChangedFolders() {
        std::vector<TFolderItemInfo> items;
        for (std::string& folder : FWatches.TakeChangedFolders())
            items.push_back({std::move(folder), TFolderAction::faModified, true, true});
        if (!items.empty() && FOwner.OnFolderChange && !FStopping.load())
            FOwner.OnFolderChange(FOwner, items);
    }

    void Deliver(TBatch& batch) {
        // A folder moved out of the tree keeps its kernel watch: let it go,
        // or its later changes would be reported under its old name.
        for (const TFolderItemInfo& left : batch.UnpairedMoves())
            if (left.IsFolder) FWatches.RemoveBelow(left.Name);
        FPendingFolderMoves.clear();
        if (batch.Empty()) return;
        std::vector<TFolderItemInfo> items = batch.Take();
        if (FOwner.OnFolderChange && !FStopping.load()) FOwner.OnFolderChange(FOwner, items);
    }

    void Stopped(const std::string& reason) {
        if (FStopping.load()) return;
        if (FOwner.OnStopped) FOwner.OnStopped(FOwner, reason);
    }

    TFolderMon& FOwner;
    int FNotifyFd;
    int FWakeFd;
    std::unique_ptr<TFanotifyReader> FFanotify;
    int FMounts = -1;  // the mount table, while the file system is marked as a whole
    uint64_t FMountId = 0;
    TWatchTree FWatches;
    std::unordered_map<uint32_t, std::string> FPendingFolderMoves;
    std::chrono::steady_clock::time_point FNextLook;
    std::mutex FAskedLock;
    std::vector<std::string> FAsked;  // folders to watch again (WatchAgain)
    std::atomic<bool> FStopping{false};
    std::thread FThread;
};

TFolderMon::TFolderMon() = default;

TFolderMon::~TFolderMon() {
    Deactivate();
}

void TFolderMon::SetFolder(const std::string& folder) {
    if (folder == FFolder) return;
    if (IsActive())
        throw std::runtime_error(
            "Currently still actively monitoring a folder. Please deactivate before changing "
            "monitored folder.");
    FFolder = folder;
}

void TFolderMon::SetMonitoredChanges(TChangeTypes changes) {
    if (changes == FMonitoredChanges) return;
    if (IsActive())
        throw std::runtime_error(
            "The monitor must be deactivated before changing the monitored event(s)");
    FMonitoredChanges = changes;
}

void TFolderMon::SetMonitorSubFolders(bool on) {
    if (on == FMonitorSubFolders) return;
    if (IsActive()) throw std::runtime_error("Please deactivate the monitor first");
    FMonitorSubFolders = on;
}

void TFolderMon::Activate() {
    if (IsActive()) return;
    if (FMonitoredChanges == 0) throw std::runtime_error("Please specify event(s) to be monitored");
    struct stat info {};
    if (FFolder.empty() || ::stat(FFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw std::runtime_error("Please supply valid/existing folder");
    // Privileged: the file system as a whole; else a watch per folder.
    std::unique_ptr<TFanotifyReader> fanotify =
        FUseFanotify ? TFanotifyReader::Open(FFolder, FMonitoredChanges) : nullptr;
    const int notifyFd = fanotify ? -1 : ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (!fanotify && notifyFd < 0)
        throw std::runtime_error(std::string("Cannot watch for changes: ") + std::strerror(errno));
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        const int error = errno;
        if (notifyFd >= 0) ::close(notifyFd);
        throw std::runtime_error(std::string("Cannot watch for changes: ") + std::strerror(error));
    }
    FWorker = std::make_unique<TWorker>(*this, notifyFd, wakeFd, std::move(fanotify));
    if (OnActivated) OnActivated(*this);
}

void TFolderMon::Deactivate() {
    if (!IsActive()) return;
    FWorker.reset();
    if (OnDeactivated) OnDeactivated(*this);
}

bool TFolderMon::UsesFanotify() const {
    return FWorker && FWorker->UsesFanotify();
}

void TFolderMon::WatchAgain(const std::string& folder) {
    if (FWorker) FWorker->WatchAgain(folder);
}

// The system's limit, and the one of this user namespace, which may be
// lower (a container's, a sandbox's).
int64_t TFolderMon::WatchLimit() {
    int64_t limit = 0;
    for (const char* path :
         {"/proc/sys/fs/inotify/max_user_watches", "/proc/sys/user/max_inotify_watches"}) {
        std::ifstream in(path);
        int64_t value = 0;
        if (in >> value && value > 0) limit = limit > 0 ? std::min(limit, value) : value;
    }
    return limit > 0 ? limit : 8192;
}

int64_t TFolderMon::WatchBudget(int64_t limit) {
    const int64_t leftToOthers = std::max<int64_t>(limit / 10, 1024);
    return std::max<int64_t>(limit - leftToOthers, 0);
}

}  // namespace plenova
