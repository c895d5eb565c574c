// Watching a scanned folder for changes after the scan, through inotify:
// one watch per folder below it (set on the monitor's own thread, through
// descriptors, so any depth works; folders of other file systems are left
// out), the changes read in batches, coalesced by (folder, name) and handed
// over a batch at a time. The thread waits in poll() on the notification
// descriptor and an eventfd, so Deactivate wakes it and joins it at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plenova {

enum class TFolderAction { faNew, faRemoved, faModified, faRenamedOld, faRenamedNew };

// One change. Name: the changed item's path below the watched folder, its
// exact bytes. A rename inside the watched tree comes as faRenamedOld
// followed at once by its faRenamedNew; a name moved out of the tree is
// faRemoved, one moved in faNew.
struct TFolderItemInfo {
    std::string Name;
    TFolderAction Action;
    bool IsFolder = false;
    // A folder changed while it was not watched yet: what it holds is to be
    // compared with what is known of it, name by name.
    bool Relist = false;
};

// What to watch (the bits keep the values other systems give them).
enum TChangeType : uint32_t {
    ctFileName = 0x1,
    ctDirName = 0x2,
    ctAttr = 0x4,
    ctSize = 0x8,
    ctLastWriteTime = 0x10,
    ctLastAccessTime = 0x20,
    ctCreationTime = 0x40,
    ctSecurityAttr = 0x100,
};
using TChangeTypes = uint32_t;

// How much of the tree is watched: the user's inotify watches are shared by
// all of the user's programs, so the monitor stops at a budget.
struct TWatchCoverage {
    int64_t watched = 0;   // folders with a watch
    int64_t folders = 0;   // folders found below the watched folder
    int64_t limit = 0;     // fs.inotify.max_user_watches
    bool limited = false;  // folders were left unwatched for the limit
};

class TFolderMon {
  public:
    TFolderMon();
    ~TFolderMon();  // Deactivate
    TFolderMon(const TFolderMon&) = delete;
    TFolderMon& operator=(const TFolderMon&) = delete;

    // The setters throw std::runtime_error with the texts below while active.
    const std::string& Folder() const { return FFolder; }
    void SetFolder(const std::string& folder);
    TChangeTypes MonitoredChanges() const { return FMonitoredChanges; }
    void SetMonitoredChanges(TChangeTypes changes);
    bool MonitorSubFolders() const { return FMonitorSubFolders; }
    void SetMonitorSubFolders(bool on);
    // Folders modified (or changed) at or after this time, seconds since
    // 1970, are reported with Relist once watched: what changed between a
    // scan's start and the watches. 0: none.
    void SetChangedSince(double seconds) { FChangedSince = seconds; }
    double ChangedSince() const { return FChangedSince; }
    // How often the folders left without a watch (the watch budget was
    // spent) are compared with what they held: every 30 s unless set.
    void SetUnwatchedLookInterval(std::chrono::milliseconds interval) { FLookInterval = interval; }
    std::chrono::milliseconds UnwatchedLookInterval() const { return FLookInterval; }

    // Whether a privileged process watches the file system as a whole
    // (fanotify) when it can: on unless set off. Else a watch per folder.
    void SetUseFanotify(bool use) { FUseFanotify = use; }
    // Whether the active monitor watches through fanotify.
    bool UsesFanotify() const;

    bool IsActive() const { return FWorker != nullptr; }
    void SetIsActive(bool active) { active ? Activate() : Deactivate(); }

    // Starts watching (the watches are set on the monitor's thread). Throws
    // std::runtime_error "Please specify event(s) to be monitored" without
    // change types, "Please supply valid/existing folder" without a folder.
    void Activate();
    // Wakes and joins the thread; no handler runs after it returns.
    void Deactivate();
    // A folder below the watched one (its path below it) is watched again
    // with everything it holds now: what a mount covered until it went.
    void WatchAgain(const std::string& folder);

    // Handlers, run on the monitor's thread: they must not wait for the
    // thread that calls Deactivate (post the batch, do not deliver it).
    std::function<void(TFolderMon&, const std::vector<TFolderItemInfo>&)> OnFolderChange;
    // The kernel's queue overflowed: changes were lost, the folders must be
    // compared with what is known.
    std::function<void(TFolderMon&)> OnOverflow;
    // The watches are set (the coverage says how many).
    std::function<void(TFolderMon&, const TWatchCoverage&)> OnWatching;
    // The monitor stopped on its own (a failing read, the folder gone or
    // unmounted): the reason, once.
    std::function<void(TFolderMon&, const std::string&)> OnStopped;
    std::function<void(TFolderMon&)> OnActivated;
    std::function<void(TFolderMon&)> OnDeactivated;

    // How many watches the monitor may set of limit: 10 % (at least 1,024)
    // of the user's watches are left to the user's other programs.
    static int64_t WatchBudget(int64_t limit);
    // fs.inotify.max_user_watches (or this user namespace's lower
    // user.max_inotify_watches), or 8,192 when neither can be read.
    static int64_t WatchLimit();

  private:
    class TWorker;

    std::string FFolder;
    TChangeTypes FMonitoredChanges = 0;
    bool FMonitorSubFolders = false;
    double FChangedSince = 0;
    std::chrono::milliseconds FLookInterval{30000};
    bool FUseFanotify = true;
    std::unique_ptr<TWorker> FWorker;
};

}  // namespace plenova
