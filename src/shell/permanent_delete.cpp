#include "shell/permanent_delete.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plenova {

namespace {

struct TEntryInfo {
    bool folder = false;
    bool otherMount = false;  // a mount point, or a folder of another device
};

bool Stat(int dirFd, const char* name, dev_t device, TEntryInfo& entry) {
    struct statx info {};
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &info) != 0)
        return false;
    entry.folder = S_ISDIR(info.stx_mode);
    const bool mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                           (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    entry.otherMount =
        entry.folder && (mountRoot || makedev(info.stx_dev_major, info.stx_dev_minor) != device);
    return true;
}

// The names in an open folder, read whole before any is removed.
bool ListNames(int folderFd, std::vector<std::string>& names) {
    const int listFd = ::dup(folderFd);
    if (listFd < 0) return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    while (const dirent* d = ::readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (!n[1] || (n[1] == '.' && !n[2]))) continue;
        names.emplace_back(n);
    }
    ::closedir(dir);
    return true;
}

// At most this many folders of the path being emptied are held open; the
// ones above are opened again through ".." (and checked to be the same
// folder) when the deletion climbs back to them.
constexpr size_t kOpenFolders = 64;

// A folder being emptied: its descriptor (-1 while closed), its identity,
// its names and how far through them the deletion is.
struct TLevel {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // in the folder above
    std::vector<std::string> names;
    size_t next = 0;
    bool allGone = true;
};

// Depth-first without recursion, so that no depth of folders runs the
// thread out of stack or the process out of descriptors, and without the
// path of each level kept (a deep tree would hold its paths' squares):
// a path is put together only to name a failure.
class TDeleter {
  public:
    TDeleter(TDeleteReport& report, const std::atomic<bool>* cancel,
             const std::function<void(int64_t)>& progress, std::string parentPath)
        : FReport(report),
          FCancel(cancel),
          FProgress(progress),
          FParentPath(parentPath == "/" ? std::string() : std::move(parentPath)) {}

    // Removes name inside the open folder parentFd, with everything below.
    void Remove(int parentFd, const std::string& name, dev_t device) {
        FTopFd = parentFd;
        FDevice = device;
        if (RemoveEntry(parentFd, name) != TOutcome::Entered) return;
        while (!FLevels.empty())
            Step();
    }

  private:
    enum class TOutcome { Gone, Entered, Left };

    // Removes a file, link or empty folder at once; a folder with entries
    // becomes a level to empty.
    TOutcome RemoveEntry(int folderFd, const std::string& name) {
        if (Cancelled()) return TOutcome::Left;
        TEntryInfo entry;
        if (!Stat(folderFd, name.c_str(), FDevice, entry)) {
            const bool vanished = errno == ENOENT;
            Fail(name, vanished ? std::string("not found") : std::strerror(errno));
            return vanished ? TOutcome::Gone : TOutcome::Left;
        }
        if (entry.otherMount) {
            Fail(name, "another file system is mounted here: left in place");
            return TOutcome::Left;
        }
        if (entry.folder) return Enter(folderFd, name) ? TOutcome::Entered : TOutcome::Left;
        return Unlink(folderFd, name, 0) ? TOutcome::Gone : TOutcome::Left;
    }

    bool Enter(int folderFd, const std::string& name) {
        const int fd =
            ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            Fail(name, std::strerror(errno));
            return false;
        }
        struct stat info {};
        ::fstat(fd, &info);
        TLevel level{fd, info.st_dev, info.st_ino, name, {}, 0, true};
        if (!ListNames(fd, level.names)) {
            Fail(name, std::strerror(errno));
            level.allGone = false;
        }
        FLevels.push_back(std::move(level));
        if (FLevels.size() > kOpenFolders) {
            TLevel& far = FLevels[FLevels.size() - 1 - kOpenFolders];
            ::close(far.fd);
            far.fd = -1;
        }
        return true;
    }

    void Step() {
        TLevel& level = FLevels.back();
        if (level.next >= level.names.size() || Cancelled()) return Leave();
        const std::string& child = level.names[level.next++];
        // A folder entered reports at its own end (Leave).
        if (RemoveEntry(level.fd, child) == TOutcome::Left) FLevels.back().allGone = false;
    }

    // The level is done: climbs back to the folder above and removes it
    // there when it is empty.
    void Leave() {
        TLevel done = std::move(FLevels.back());
        FLevels.pop_back();
        int parentFd = FLevels.empty() ? FTopFd : FLevels.back().fd;
        if (parentFd < 0) parentFd = Reopen(done.fd);
        ::close(done.fd);
        if (parentFd < 0) {  // the folder above moved: nothing more is touched
            AbandonAll();
            return;
        }
        const bool gone =
            done.allGone && !FReport.cancelled && Unlink(parentFd, done.name, AT_REMOVEDIR);
        if (!gone && !FLevels.empty()) FLevels.back().allGone = false;
    }

    // The folder above the closed one, opened again through "..", if it is
    // still the folder that was left.
    int Reopen(int childFd) {
        TLevel& parent = FLevels.back();
        const int fd = ::openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_dev != parent.device ||
            info.st_ino != parent.inode) {
            if (fd >= 0) ::close(fd);
            FReport.failures.push_back(
                {LevelsPath(), "the folder moved while it was being deleted: left in place"});
            return -1;
        }
        parent.fd = fd;
        return fd;
    }

    void AbandonAll() {
        for (TLevel& level : FLevels)
            if (level.fd >= 0) ::close(level.fd);
        FLevels.clear();
    }

    bool Unlink(int folderFd, const std::string& name, int flags) {
        if (::unlinkat(folderFd, name.c_str(), flags) != 0) {
            Fail(name, std::strerror(errno));
            return false;
        }
        ++FReport.deleted;
        if (FProgress && FReport.deleted % 1000 == 0) FProgress(FReport.deleted);
        return true;
    }

    bool Cancelled() {
        if (FCancel && FCancel->load(std::memory_order_relaxed)) FReport.cancelled = true;
        return FReport.cancelled;
    }

    std::string LevelsPath() const {
        std::string path = FParentPath;
        for (const TLevel& level : FLevels)
            path += "/" + level.name;
        return path;
    }

    // A failure of name in the innermost open folder.
    void Fail(const std::string& name, std::string reason) {
        FReport.failures.push_back({LevelsPath() + "/" + name, std::move(reason)});
    }

    TDeleteReport& FReport;
    const std::atomic<bool>* FCancel;
    const std::function<void(int64_t)>& FProgress;
    std::string FParentPath;  // of the item; empty for "/"
    int FTopFd = -1;
    dev_t FDevice = 0;
    std::vector<TLevel> FLevels;
};

}  // namespace

void DeletePermanently(const std::string& path, TDeleteReport& report,
                       const std::atomic<bool>* cancel,
                       const std::function<void(int64_t)>& progress) {
    std::string item = path;
    while (item.size() > 1 && item.back() == '/')
        item.pop_back();
    if (item.empty() || item[0] != '/' || item == "/") {
        report.failures.push_back({path, "not a path that can be deleted"});
        return;
    }
    const size_t slash = item.rfind('/');
    const std::string parent = slash == 0 ? std::string("/") : item.substr(0, slash);
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        report.failures.push_back(
            {path, errno == ENOENT ? std::string("not found") : std::strerror(errno)});
        return;
    }
    struct stat parentInfo {};
    ::fstat(parentFd, &parentInfo);
    // The item itself may be a folder of the parent's file system only: a
    // selected mount point is left, as one met below.
    TDeleter(report, cancel, progress, parent)
        .Remove(parentFd, item.substr(slash + 1), parentInfo.st_dev);
    ::close(parentFd);
}

}  // namespace plenova
