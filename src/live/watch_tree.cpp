#include "live/watch_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/directory_entries.h"

namespace plenova {

namespace {

// A folder being walked: its descriptor and its sub-folders' names.
struct TLevel {
    int fd;
    std::string folder;
    std::vector<std::string> children;
    size_t next = 0;
};

// The names of the folders in an open folder, the type from the entry.
std::vector<std::string> SubFolderNames(int fd) {
    thread_local std::vector<char> buffer(32 * 1024);
    std::vector<std::string> names;
    ForEachDirectoryEntry(fd, buffer, [&](const char* name, unsigned char type) {
        bool folder = type == DT_DIR;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            folder = ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        if (folder) names.emplace_back(name);
    });
    return names;
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// Opens a folder below the root one name at a time: a path of any length.
int OpenBelow(int rootFd, const std::string& folder) {
    int fd = ::dup(rootFd);
    size_t start = 0;
    while (fd >= 0 && start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        const std::string name = folder.substr(start, end - start);
        const int next =
            ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
        start = end + 1;
    }
    return fd;
}

}  // namespace

TWatchTree::TWatchTree(int notifyFd, uint32_t mask, bool subFolders, int64_t budget,
                       double changedSince)
    : FNotifyFd(notifyFd),
      FMask(mask),
      FSubFolders(subFolders),
      FBudget(budget),
      FChangedSince(changedSince) {}

void TWatchTree::AddTree(const std::string& rootPath, int rootFd, const std::atomic<bool>& stop) {
    FRootPath = rootPath;
    struct stat info {};
    ::fstat(rootFd, &info);
    FDevice = info.st_dev;
    Walk(rootFd, "", stop);
}

// A folder below the watched one belongs to it unless another file system,
// or another mount of this one (a bind mount), is mounted there: the walk
// records such a folder and does not enter it, and so is it not watched.
bool TWatchTree::PartOfSource(int fd) const {
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) != 0)
        return false;
    const bool mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                           (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return makedev(info.stx_dev_major, info.stx_dev_minor) == FDevice && !mountRoot;
}

void TWatchTree::AddBelow(const std::string& folder, const std::atomic<bool>& stop) {
    if (!FSubFolders) return;
    const int root = ::open(FRootPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) return;
    const int fd = OpenBelow(root, folder);
    ::close(root);
    if (fd < 0) return;  // gone again already: its removal follows
    if (PartOfSource(fd)) Walk(fd, folder, stop);
    ::close(fd);
}

// Depth first, one descriptor per level of the current path.
void TWatchTree::Walk(int fd, const std::string& folder, const std::atomic<bool>& stop) {
    Watch(fd, folder);
    if (!FSubFolders) return;
    std::vector<TLevel> levels;
    levels.push_back({::dup(fd), folder, SubFolderNames(fd)});
    while (!levels.empty() && !stop.load(std::memory_order_relaxed)) {
        TLevel& level = levels.back();
        if (level.next == level.children.size()) {
            ::close(level.fd);
            levels.pop_back();
            continue;
        }
        const std::string& name = level.children[level.next++];
        const int child =
            ::openat(level.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        if (!PartOfSource(child)) {
            ::close(child);
            continue;
        }
        const std::string path = Joined(level.folder, name);
        Watch(child, path);
        levels.push_back({child, path, SubFolderNames(child)});
    }
    for (TLevel& level : levels)
        ::close(level.fd);
}

void TWatchTree::NoteIfChanged(int fd, const std::string& folder) {
    if (FChangedSince <= 0) return;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return;
    auto seconds = [](const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) * 1e-9; };
    if (seconds(info.st_mtim) >= FChangedSince || seconds(info.st_ctim) >= FChangedSince)
        FChanged.push_back(folder);
}

void TWatchTree::Watch(int fd, const std::string& folder) {
    ++FFolderCount;
    // Watched first, then looked at: a change after the look is reported.
    struct TLookAfter {
        TWatchTree& tree;
        int fd;
        const std::string& folder;
        ~TLookAfter() { tree.NoteIfChanged(fd, folder); }
    } lookAfter{*this, fd, folder};
    if (FNotifyFd < 0) {  // nothing to set: the file system is watched as a whole
        ++FWatches;
        return;
    }
    if (FFull || FWatches >= FBudget) {
        FFull = true;
        NoteUnwatched(fd, folder);
        return;
    }
    // By its path while one can name it (the cheaper lookup); deeper, by the
    // descriptor's own name in /proc, the folder it was opened as.
    const std::string path = folder.empty() ? FRootPath : FRootPath + "/" + folder;
    const int wd = path.size() < PATH_MAX - 1
                       ? ::inotify_add_watch(FNotifyFd, path.c_str(), FMask | IN_DONT_FOLLOW)
                       : ::inotify_add_watch(
                             FNotifyFd, ("/proc/self/fd/" + std::to_string(fd)).c_str(), FMask);
    if (wd < 0) {
        if (errno == ENOSPC) {
            FFull = true;
            NoteUnwatched(fd, folder);
        }
        return;
    }
    if (size_t(wd) >= FFolders.size()) {
        FFolders.resize(size_t(wd) + 1);
        FWatched.resize(size_t(wd) + 1);
    }
    if (!FWatched[size_t(wd)]) ++FWatches;  // the same folder twice is one watch
    FFolders[size_t(wd)] = folder;
    FWatched[size_t(wd)] = true;
}

void TWatchTree::NoteUnwatched(int fd, const std::string& folder) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !FUnwatchedNames.insert(folder).second) return;
    FUnwatched.push_back({folder, info.st_mtim});
}

std::vector<std::string> TWatchTree::TakeChangedUnwatched(const std::atomic<bool>& stop) {
    std::vector<std::string> changed;
    const int root = ::open(FRootPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) return changed;
    std::vector<TUnwatched> looked;
    looked.swap(FUnwatched);
    std::vector<std::pair<int, std::string>> appeared;
    for (TUnwatched& folder : looked) {
        const int fd = OpenBelow(root, folder.folder);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || !PartOfSource(fd)) {
            // Gone (or covered): the folder above lists it as it is now.
            if (fd >= 0) ::close(fd);
            FUnwatchedNames.erase(folder.folder);
            continue;
        }
        if (info.st_mtim.tv_sec != folder.modified.tv_sec ||
            info.st_mtim.tv_nsec != folder.modified.tv_nsec) {
            folder.modified = info.st_mtim;
            changed.push_back(folder.folder);
            for (const std::string& name : SubFolderNames(fd)) {
                const std::string path = Joined(folder.folder, name);
                if (FUnwatchedNames.count(path)) continue;
                const int child =
                    ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0) appeared.emplace_back(child, path);
            }
        }
        ::close(fd);
        FUnwatched.push_back(std::move(folder));
    }
    ::close(root);
    // The folders that appeared: watched now if the budget allows.
    for (auto& [fd, path] : appeared) {
        if (!stop.load(std::memory_order_relaxed) && PartOfSource(fd)) Walk(fd, path, stop);
        ::close(fd);
    }
    return changed;
}

void TWatchTree::Renamed(const std::string& from, const std::string& to) {
    for (size_t wd = 0; wd < FFolders.size(); ++wd)
        if (FWatched[wd] && Below(FFolders[wd], from))
            FFolders[wd] = to + FFolders[wd].substr(from.size());
}

void TWatchTree::RemoveBelow(const std::string& folder) {
    for (size_t wd = 0; wd < FFolders.size(); ++wd)
        if (FWatched[wd] && Below(FFolders[wd], folder)) {
            ::inotify_rm_watch(FNotifyFd, int(wd));
            Forget(int(wd));
        }
}

void TWatchTree::Forget(int wd) {
    if (wd < 0 || size_t(wd) >= FFolders.size() || !FWatched[size_t(wd)]) return;
    FWatched[size_t(wd)] = false;
    std::string().swap(FFolders[size_t(wd)]);
    --FWatches;
}

const std::string* TWatchTree::FolderOf(int wd) const {
    if (wd < 0 || size_t(wd) >= FFolders.size() || !FWatched[size_t(wd)]) return nullptr;
    return &FFolders[size_t(wd)];
}

TWatchCoverage TWatchTree::Coverage() const {
    return {FWatches, FFolderCount, TFolderMon::WatchLimit(), FFull};
}

bool TWatchTree::Below(const std::string& path, const std::string& folder) {
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace plenova
