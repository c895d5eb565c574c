// The inotify watches of a watched folder and the folders below it: which
// watch stands for which folder (its path below the watched folder, bytes),
// set through descriptors ("/proc/self/fd/N"), so no path length limits
// them; folders of other file systems (mount points) are left out, and no
// more watches are set than the budget allows.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

#include "live/folder_monitor.h"

namespace plenova {

class TWatchTree {
  public:
    // Folders changed at or after changedSince (seconds since 1970; 0:
    // none) are collected while the watches are set. Without a notifyFd
    // (-1) no watch is set: the folders are only counted and looked at.
    TWatchTree(int notifyFd, uint32_t mask, bool subFolders, int64_t budget,
               double changedSince = 0);
    TWatchTree(const TWatchTree&) = delete;
    TWatchTree& operator=(const TWatchTree&) = delete;

    // The watched folder (open as rootFd, found again by its path for
    // folders that appear later: a descriptor held open would keep the
    // kernel from reporting the folder's removal) and, when sub-folders are
    // watched, everything below it.
    void AddTree(const std::string& rootPath, int rootFd, const std::atomic<bool>& stop);
    // A folder that appeared below the watched one (path below it), with
    // everything it already holds.
    void AddBelow(const std::string& folder, const std::atomic<bool>& stop);
    // A folder moved inside the tree: its watches and those below follow.
    void Renamed(const std::string& from, const std::string& to);
    // A folder that left the tree: its watches and those below go.
    void RemoveBelow(const std::string& folder);
    // The kernel dropped the watch (its folder is gone).
    void Forget(int wd);
    // The folder of a watch; nullptr for one no longer known.
    const std::string* FolderOf(int wd) const;
    TWatchCoverage Coverage() const;
    // The folders found changed since the time given, taken once.
    std::vector<std::string> TakeChangedFolders() { return std::move(FChanged); }

    // Folders left without a watch (the budget was spent) are looked at
    // from time to time instead: those whose modification time moved since
    // the last look, and the folders that appeared in them (watched when
    // the budget allows, else looked at from now on).
    bool HasUnwatched() const { return !FUnwatched.empty(); }
    std::vector<std::string> TakeChangedUnwatched(const std::atomic<bool>& stop);

  private:
    void Walk(int fd, const std::string& folder, const std::atomic<bool>& stop);
    void Watch(int fd, const std::string& folder);
    void NoteIfChanged(int fd, const std::string& folder);
    void NoteUnwatched(int fd, const std::string& folder);
    bool PartOfSource(int fd) const;
    static bool Below(const std::string& path, const std::string& folder);

    int FNotifyFd;
    uint32_t FMask;
    bool FSubFolders;
    int64_t FBudget;
    std::string FRootPath;
    dev_t FDevice = 0;
    // By watch descriptor: the kernel numbers a monitor's watches from 1 up
    // and does not reuse them, so a plain array holds them (32 bytes a
    // watch, where a hash map took 80).
    std::vector<std::string> FFolders;
    std::vector<bool> FWatched;
    int64_t FWatches = 0;
    int64_t FFolderCount = 0;
    bool FFull = false;  // the budget or the kernel's limit is reached
    double FChangedSince;
    std::vector<std::string> FChanged;
    struct TUnwatched {
        std::string folder;
        timespec modified;
    };
    std::vector<TUnwatched> FUnwatched;
    std::unordered_set<std::string> FUnwatchedNames;
};

}  // namespace plenova
