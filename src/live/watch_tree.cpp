#include "live/watch_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace plenova {

namespace {

// A folder being walked: its descriptor and its sub-folders' names.
struct TLevel {
    int fd;
    std::string folder;
    std::vector<std::string> children;
    size_t next = 0;
};

std::vector<std::string> SubFolderNames(int fd) {
    std::vector<std::string> names;
    const int listFd = ::dup(fd);
    if (listFd < 0) return names;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return names;
    }
    while (const dirent* d = ::readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (!n[1] || (n[1] == '.' && !n[2]))) continue;
        bool folder = d->d_type == DT_DIR;
        if (d->d_type == DT_UNKNOWN) {
            struct stat info {};
            folder = ::fstatat(fd, n, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        if (folder) names.emplace_back(n);
    }
    ::closedir(dir);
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

TWatchTree::TWatchTree(int notifyFd, uint32_t mask, bool subFolders, int64_t budget)
    : FNotifyFd(notifyFd), FMask(mask), FSubFolders(subFolders), FBudget(budget) {}

void TWatchTree::AddTree(const std::string& rootPath, int rootFd, const std::atomic<bool>& stop) {
    FRootPath = rootPath;
    struct stat info {};
    ::fstat(rootFd, &info);
    FDevice = info.st_dev;
    Walk(rootFd, "", stop);
}

void TWatchTree::AddBelow(const std::string& folder, const std::atomic<bool>& stop) {
    if (!FSubFolders) return;
    const int root = ::open(FRootPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) return;
    const int fd = OpenBelow(root, folder);
    ::close(root);
    if (fd < 0) return;  // gone again already: its removal follows
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_dev == FDevice) Walk(fd, folder, stop);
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
        struct stat info {};
        // Another file system mounted here is not part of the source.
        if (::fstat(child, &info) != 0 || info.st_dev != FDevice) {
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

void TWatchTree::Watch(int fd, const std::string& folder) {
    ++FFolderCount;
    if (FFull || int64_t(FFolders.size()) >= FBudget) {
        FFull = true;
        return;
    }
    // The descriptor's own name in /proc: the folder it was opened as,
    // whatever the length of its path.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int wd = ::inotify_add_watch(FNotifyFd, self.c_str(), FMask);
    if (wd < 0) {
        if (errno == ENOSPC) FFull = true;
        return;
    }
    FFolders[wd] = folder;
}

void TWatchTree::Renamed(const std::string& from, const std::string& to) {
    for (auto& [wd, folder] : FFolders)
        if (Below(folder, from)) folder = to + folder.substr(from.size());
}

void TWatchTree::RemoveBelow(const std::string& folder) {
    for (auto it = FFolders.begin(); it != FFolders.end();) {
        if (Below(it->second, folder)) {
            ::inotify_rm_watch(FNotifyFd, it->first);
            it = FFolders.erase(it);
        } else {
            ++it;
        }
    }
}

void TWatchTree::Forget(int wd) {
    FFolders.erase(wd);
}

const std::string* TWatchTree::FolderOf(int wd) const {
    const auto found = FFolders.find(wd);
    return found == FFolders.end() ? nullptr : &found->second;
}

TWatchCoverage TWatchTree::Coverage() const {
    return {int64_t(FFolders.size()), FFolderCount, TFolderMon::WatchLimit(), FFull};
}

bool TWatchTree::Below(const std::string& path, const std::string& folder) {
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace plenova
