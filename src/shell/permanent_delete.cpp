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

class TDeleter {
  public:
    TDeleter(TDeleteReport& report, const std::atomic<bool>* cancel,
             const std::function<void(int64_t)>& progress)
        : FReport(report), FCancel(cancel), FProgress(progress) {}

    // Removes name inside the open folder parentFd; path names it in texts.
    // True when it is gone.
    bool Remove(int parentFd, const std::string& name, const std::string& path, dev_t device) {
        if (Cancelled()) return false;
        TEntryInfo entry;
        if (!Stat(parentFd, name.c_str(), device, entry)) {
            Fail(path, errno == ENOENT ? std::string("not found") : std::strerror(errno));
            return false;
        }
        if (entry.otherMount) {
            Fail(path, "another file system is mounted here: left in place");
            return false;
        }
        if (entry.folder && !EmptyFolder(parentFd, name, path, device)) return false;
        if (::unlinkat(parentFd, name.c_str(), entry.folder ? AT_REMOVEDIR : 0) != 0) {
            Fail(path, std::strerror(errno));
            return false;
        }
        ++FReport.deleted;
        if (FProgress && FReport.deleted % 1000 == 0) FProgress(FReport.deleted);
        return true;
    }

  private:
    // Removes everything in the folder; true when nothing is left.
    bool EmptyFolder(int parentFd, const std::string& name, const std::string& path, dev_t device) {
        const int fd =
            ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            Fail(path, std::strerror(errno));
            return false;
        }
        std::vector<std::string> names;
        bool empty = ListNames(fd, names);
        if (!empty) Fail(path, std::strerror(errno));
        for (const std::string& child : names)
            empty = Remove(fd, child, path + "/" + child, device) && empty;
        ::close(fd);
        return empty;
    }

    bool Cancelled() {
        if (FCancel && FCancel->load(std::memory_order_relaxed)) FReport.cancelled = true;
        return FReport.cancelled;
    }

    void Fail(const std::string& path, std::string reason) {
        FReport.failures.push_back({path, std::move(reason)});
    }

    TDeleteReport& FReport;
    const std::atomic<bool>* FCancel;
    const std::function<void(int64_t)>& FProgress;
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
    TDeleter(report, cancel, progress)
        .Remove(parentFd, item.substr(slash + 1), item, parentInfo.st_dev);
    ::close(parentFd);
}

}  // namespace plenova
