/*
 * Moves an item to a trash folder by renaming it, never by copying, so the trash has to lie on the
 * item's own file system. MoveToTrash checks the item, lets ChooseTrash pick the folder, and
 * claims a name by creating NAME.trashinfo in "info" before it renames the item into "files" under
 * that name. The trash folders are opened one inside the other through descriptors, and what root
 * creates for another user is handed to that user. The folder helpers report failure through
 * errno, which their callers turn into the reason.
 */
#include "shell/trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plenova {

namespace {

// An open folder, closed when it goes.
class TFolderFd {
  public:
    explicit TFolderFd(int fd = -1) : FFd(fd) {}
    ~TFolderFd() {
        if (FFd >= 0) ::close(FFd);
    }
    // The source is left with -1, so that one object alone closes the descriptor.
    TFolderFd(TFolderFd&& other) noexcept : FFd(other.FFd) { other.FFd = -1; }
    TFolderFd& operator=(TFolderFd&& other) noexcept {
        // The old descriptor passes to other and is closed when that is destroyed. In the walk in
        // ChooseTrash this closes the folder just left, after the next one was opened inside it.
        std::swap(FFd, other.FFd);
        return *this;
    }
    int get() const { return FFd; }
    bool valid() const { return FFd >= 0; }

  private:
    int FFd;
};

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "/a/b" gives "/a"; "/a" and "a" both give "/", where the loops that climb with this function
    // stop.
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    // The path must not end in a slash: "/a/b/" would give an empty name.
    return path.substr(path.rfind('/') + 1);
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

// The device of the nearest existing folder at or above path.
dev_t DeviceAtOrAbove(std::string path) {
    struct stat info {};
    // A trash not made yet has no device of its own. With "/home/u/.local" missing, "/home/u"
    // answers for it, since the missing folders would be created there.
    while (::stat(path.c_str(), &info) != 0 && path != "/")
        path = ParentOf(path);
    return info.st_dev;
}

bool IsMountRoot(const std::string& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &info) !=
        0)
        return false;
    // The mask tells whether the mount bit is reported at all. Where it is not, the answer is
    // false and TopDirOf goes by device numbers alone.
    return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
           (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// The top folder of the file system (mount) the folder lies on.
std::string TopDirOf(std::string folder) {
    struct stat here {};
    if (::stat(folder.c_str(), &here) != 0) return folder;
    // Two signs end the climb: the mount bit, which also catches a bind mount with the same device
    // number as its parent, and a change of device. With a file system mounted at "/mnt/disk", the
    // folder "/mnt/disk/a/b" gives "/mnt/disk".
    while (folder != "/" && !IsMountRoot(folder)) {
        const std::string up = ParentOf(folder);
        struct stat above {};
        if (::stat(up.c_str(), &above) != 0 || above.st_dev != here.st_dev) break;
        folder = up;
    }
    return folder;
}

// Opens the folder name inside dirFd, creating it (mode 0700, given to the
// user when this process is root working for another) when missing; links
// are never followed. Invalid with errno set when it cannot.
TFolderFd OpenOrMakeFolder(int dirFd, const char* name, const TTrashUser& user) {
    // Creating first and accepting EEXIST leaves no gap between a check and the creation. Only a
    // folder made here changes its owner.
    if (::mkdirat(dirFd, name, 0700) == 0) {
        if (::geteuid() == 0 && user.uid != 0) [[maybe_unused]]
            const int ignored = ::fchownat(dirFd, name, user.uid, user.gid, AT_SYMLINK_NOFOLLOW);
    } else if (errno != EEXIST) {
        return TFolderFd();
    }
    // An existing file or link of that name makes this open fail, and errno tells the caller why.
    return TFolderFd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A trash folder of one's own: a folder, no link, owned by the user.
TFolderFd OpenOwnTrash(int dirFd, const std::string& name, const TTrashUser& user) {
    TFolderFd trash = OpenOrMakeFolder(dirFd, name.c_str(), user);
    if (!trash.valid()) return trash;
    struct stat info {};
    // The owner is read from the open descriptor, so the folder checked is the one used later. A
    // wrong owner is no system error, hence the errno set by hand.
    if (::fstat(trash.get(), &info) != 0 || info.st_uid != user.uid) {
        errno = EPERM;
        return TFolderFd();
    }
    return trash;
}

// A valid folder comes with infoPath filled in; an invalid one comes with a reason.
struct TChosenTrash {
    TFolderFd folder;
    std::string infoPath;  // what Path holds: absolute, or relative to the top folder
    std::string reason;    // when no trash was found
};

std::string AbsolutePath(const std::string& dataHome) {
    return !dataHome.empty() && dataHome[0] == '/' ? dataHome : std::string();
}

// The home trash for items on its file system; the top folder's otherwise.
TChosenTrash ChooseTrash(const std::string& path, dev_t device, const TTrashUser& user) {
    TChosenTrash chosen;
    const std::string home = AbsolutePath(user.dataHome);
    // Devices are compared because a rename cannot cross file systems.
    if (!home.empty() && DeviceAtOrAbove(home + "/Trash") == device) {
        TFolderFd at(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // The data folder may not exist yet: its missing parts are made.
        size_t from = 1;
        const std::string trash = home + "/Trash";
        // "/home/u/.local/share/Trash" is walked as home, u, .local, share, Trash. A doubled slash
        // gives an empty part, which is skipped; a failed step leaves at invalid and ends the
        // walk.
        while (at.valid() && from <= trash.size()) {
            size_t to = trash.find('/', from);
            if (to == std::string::npos) to = trash.size();
            const std::string part = trash.substr(from, to - from);
            from = to + 1;
            if (part.empty()) continue;
            at = OpenOrMakeFolder(at.get(), part.c_str(), user);
        }
        if (!at.valid()) {
            chosen.reason = home + "/Trash: " + ErrorText(errno);
            return chosen;
        }
        chosen.folder = std::move(at);
        chosen.infoPath = path;
        return chosen;
    }
    const std::string top = TopDirOf(ParentOf(path));
    TFolderFd topFd(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFd.valid()) {
        chosen.reason = ErrorText(errno);
        return chosen;
    }
    // "/mnt/disk/a/b" below the top "/mnt/disk" is recorded as "a/b", which stays right when the
    // disk is mounted elsewhere. The top "/" already ends in its slash, so just one character is
    // cut.
    chosen.infoPath = top == "/" ? path.substr(1) : path.substr(top.size() + 1);
    const std::string uid = std::to_string(user.uid);
    // $topdir/.Trash only when an administrator set it up: sticky, no link.
    struct stat shared {};
    if (::fstatat(topFd.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        TFolderFd sharedFd(
            ::openat(topFd.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sharedFd.valid()) {
            chosen.folder = OpenOwnTrash(sharedFd.get(), uid, user);
            // A shared trash that yields no folder of the user's own is no error; the search goes
            // on with .Trash-UID.
            if (chosen.folder.valid()) return chosen;
        }
    }
    chosen.folder = OpenOwnTrash(topFd.get(), ".Trash-" + uid, user);
    if (!chosen.folder.valid()) chosen.reason = top + "/.Trash-" + uid + ": " + ErrorText(errno);
    return chosen;
}

std::string DeletionDate(std::time_t now) {
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    // Local time without a zone, the form that .trashinfo files use.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The trash name for the n-th try: the item's name, then "NAME.2", ...;
// cut so that NAME.trashinfo fits a file name.
std::string TrashName(const std::string& name, int attempt) {
    const std::string suffix = attempt == 1 ? std::string() : "." + std::to_string(attempt);
    // With a NAME_MAX of 255, ".trashinfo" leaves 245 bytes for the first try and 243 for the
    // second, which ends in ".2". The cut falls on the item's name and never on the number, so
    // long names still differ from try to try.
    const size_t room = NAME_MAX - std::strlen(".trashinfo") - suffix.size();
    return name.substr(0, std::min(name.size(), room)) + suffix;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take just part of the text; the next round goes on from there.
        done += static_cast<size_t>(wrote);
    }
    return true;
}

}  // namespace

TTrashUser CurrentTrashUser() {
    TTrashUser user{::geteuid(), ::getegid(), {}};
    // A relative value counts as unset. When neither variable is absolute, dataHome stays empty
    // and ChooseTrash skips the home trash.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        user.dataHome = data;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        user.dataHome = std::string(home) + "/.local/share";
    return user;
}

TTrashUser TrashUserFor(uid_t uid, gid_t gid) {
    TTrashUser user{uid, gid, {}};
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown uid is no error for getpwuid_r, which returns 0 and leaves found null. The
    // strings of the entry lie in buffer, so they are copied while it lives.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        user.dataHome = std::string(found->pw_dir) + "/.local/share";
    return user;
}

std::string TrashInfoPathText(std::string_view path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(path.size());
    for (const char c : path) {
        // As a signed char, a byte such as 0xE9 would be negative and no index into kHex;
        // unsigned, it becomes "%E9".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                           byte == '.' || byte == '~' || byte == '/';
        if (plain) {
            text.push_back(c);
        } else {
            text.push_back('%');
            text.push_back(kHex[byte >> 4]);
            text.push_back(kHex[byte & 0xF]);
        }
    }
    return text;
}

TTrashResult MoveToTrash(const std::string& path, const TTrashUser& user, std::time_t now) {
    TTrashResult result;
    std::string item = path;
    // With a slash at its end, a link to a folder would be followed by lstat, and the name would
    // come out empty.
    while (item.size() > 1 && item.back() == '/')
        item.pop_back();
    struct stat info {};
    if (item.empty() || item[0] != '/' || ::lstat(item.c_str(), &info) != 0) {
        result.outcome = TTrashOutcome::NotFound;
        result.reason = item.empty() || item[0] != '/' ? "not an absolute path" : ErrorText(errno);
        return result;
    }
    if (item == "/" || IsMountRoot(item)) {
        result.reason = "the top of a file system cannot be moved";
        return result;
    }
    TChosenTrash trash = ChooseTrash(item, info.st_dev, user);
    if (!trash.folder.valid()) {
        result.reason = trash.reason;
        return result;
    }
    TFolderFd files = OpenOrMakeFolder(trash.folder.get(), "files", user);
    TFolderFd infoFolder = OpenOrMakeFolder(trash.folder.get(), "info", user);
    if (!files.valid() || !infoFolder.valid()) {
        result.reason = ErrorText(errno);
        return result;
    }
    // The encoding also turns a line break in a name into "%0A", so that a name cannot add lines
    // to the info file.
    const std::string contents = "[Trash Info]\nPath=" + TrashInfoPathText(trash.infoPath) +
                                 "\nDeletionDate=" + DeletionDate(now) + "\n";
    const std::string name = NameOf(item);
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string trashName = TrashName(name, attempt);
        const std::string infoName = trashName + ".trashinfo";
        // O_EXCL makes this file the claim on the name: when two processes trash an "a" at once,
        // one gets EEXIST and moves on to "a.2".
        const int fd = ::openat(infoFolder.get(), infoName.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            result.reason = ErrorText(errno);
            return result;
        }
        const bool written = WriteAll(fd, contents);
        if (::geteuid() == 0 && user.uid != 0) [[maybe_unused]]
            const int ignored = ::fchown(fd, user.uid, user.gid);
        ::close(fd);
        struct stat taken {};
        // renameat would replace a file already there, so the name has to be free in "files" as
        // well as in "info".
        const bool nameFree =
            ::fstatat(files.get(), trashName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0;
        if (written && nameFree &&
            ::renameat(AT_FDCWD, item.c_str(), files.get(), trashName.c_str()) == 0) {
            result.outcome = TTrashOutcome::Trashed;
            result.trashedAs = trashName;
            return result;
        }
        // Kept before unlinkat can change errno. The info file is removed again because the item
        // was not moved under this name.
        const int error = errno;
        ::unlinkat(infoFolder.get(), infoName.c_str(), 0);
        if (written && !nameFree) continue;  // a file without its info: another name
        result.outcome = error == ENOENT ? TTrashOutcome::NotFound : TTrashOutcome::NoTrash;
        result.reason = ErrorText(written ? error : EIO);
        return result;
    }
    // Reached when the names up to "NAME.9999" are all taken.
    result.reason = "no free name in the Trash";
    return result;
}

}  // namespace plenova
