#include "live/fanotify_reader.h"

#include <fcntl.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <optional>

#include "live/folder_monitor.h"
#include "platform/directory_entries.h"

namespace plenova {

namespace {

// What the cache holds for a folder outside the watched one.
const std::string kElsewhere("\x01", 1);

uint64_t FanotifyMask(uint32_t changes) {
    uint64_t mask = FAN_ONDIR | FAN_DELETE_SELF | FAN_MOVE_SELF;
    if (changes & (ctFileName | ctDirName | ctCreationTime))
        mask |= FAN_CREATE | FAN_DELETE | FAN_RENAME;
    if (changes & (ctSize | ctLastWriteTime)) mask |= FAN_MODIFY | FAN_CLOSE_WRITE;
    if (changes & (ctAttr | ctSecurityAttr)) mask |= FAN_ATTRIB;
    if (changes & ctLastAccessTime) mask |= FAN_ACCESS;
    return mask;
}

// The bytes of a file handle (its size, type and value): the key of a folder.
std::string HandleBytes(const file_handle& handle) {
    return std::string(reinterpret_cast<const char*>(&handle),
                       sizeof(file_handle) + handle.handle_bytes);
}

std::string HandleOf(int fd) {
    alignas(file_handle) char space[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = reinterpret_cast<file_handle*>(space);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    if (::name_to_handle_at(fd, "", handle, &mount, AT_EMPTY_PATH) != 0) return {};
    return HandleBytes(*handle);
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// The name of the folder open as child inside the folder open as parent:
// the entry with its inode number (a path too long to read back is put
// together this way, a level at a time).
bool NameInParent(int parent, const struct stat& child, std::string& name) {
    const int listing = ::openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return false;
    bool found = false;
    thread_local std::vector<char> buffer(32 * 1024);
    ForEachDirectoryEntry(listing, buffer, [&](const char* entry, unsigned char type) {
        if (found || (type != DT_DIR && type != DT_UNKNOWN)) return;
        struct stat info {};
        if (::fstatat(listing, entry, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            info.st_ino == child.st_ino && info.st_dev == child.st_dev) {
            name = entry;
            found = true;
        }
    });
    ::close(listing);
    return found;
}

}  // namespace

std::unique_ptr<TFanotifyReader> TFanotifyReader::Open(const std::string& root, uint32_t changes) {
    const int fd =
        ::fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_NONBLOCK | FAN_REPORT_DFID_NAME,
                        O_RDONLY | O_LARGEFILE | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const std::string rootHandle = rootFd >= 0 ? HandleOf(rootFd) : std::string();
    if (rootHandle.empty() || ::fanotify_mark(fd, FAN_MARK_ADD | FAN_MARK_FILESYSTEM,
                                              FanotifyMask(changes), rootFd, nullptr) != 0) {
        if (rootFd >= 0) ::close(rootFd);
        ::close(fd);
        return nullptr;
    }
    auto reader = std::unique_ptr<TFanotifyReader>(new TFanotifyReader(fd, root, rootHandle));
    const struct stat& own = reader->FRootInfo;
    ::fstat(rootFd, &reader->FRootInfo);
    // The watched folder's own end is seen in the folder above it too (its
    // removal itself is reported only once nothing holds it open, which
    // another program may): that folder's handle and the name in it.
    struct stat above {};
    const int parent = ::openat(rootFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent >= 0 && ::fstat(parent, &above) == 0 && own.st_dev == above.st_dev &&
        own.st_ino != above.st_ino) {
        reader->FParentHandle = HandleOf(parent);
        const size_t slash = root.find_last_of('/');
        reader->FRootName = slash == std::string::npos ? root : root.substr(slash + 1);
    }
    if (parent >= 0) ::close(parent);
    ::close(rootFd);
    return reader;
}

TFanotifyReader::TFanotifyReader(int fd, std::string root, std::string rootHandle)
    : FFd(fd), FRoot(std::move(root)), FRootHandle(std::move(rootHandle)) {
    FFolders[FRootHandle] = "";
    FBuffer.resize(256 * 1024);
}

TFanotifyReader::~TFanotifyReader() {
    ::close(FFd);
}

bool TFanotifyReader::FolderOf(const std::string& handle, std::string& folder) {
    if (const auto known = FFolders.find(handle); known != FFolders.end()) {
        folder = known->second;
        return folder != kElsewhere;
    }
    alignas(file_handle) char space[sizeof(file_handle) + MAX_HANDLE_SZ];
    std::memcpy(space, handle.data(), std::min(handle.size(), sizeof space));
    // Opened through the watched folder's mount, found by its path each
    // time: a descriptor held open would keep the user from unmounting it.
    const int mount = ::open(FRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mount < 0) return false;
    const int fd = ::open_by_handle_at(mount, reinterpret_cast<file_handle*>(space),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(mount);
    // Gone already: the folder above reports its removal by name.
    if (fd < 0) return false;
    const std::optional<std::string> path = PathBelowRoot(fd);
    ::close(fd);
    if (!path) return false;  // gone meanwhile: nothing to remember
    folder = *path;
    FFolders[handle] = folder;
    return folder != kElsewhere;
}

// Where an open folder lies: its path below the root, kElsewhere, or
// nullopt when it has no path now (removed). The path the kernel gives is
// checked to lead to this very folder; a path too long for it is put
// together from the folders above, a name at a time.
std::optional<std::string> TFanotifyReader::PathBelowRoot(int fd) const {
    struct stat own {};
    if (::fstat(fd, &own) != 0) return std::nullopt;
    if (own.st_dev == FRootInfo.st_dev && own.st_ino == FRootInfo.st_ino) return std::string();
    char buffer[PATH_MAX];
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer);
    if (length > 0 && size_t(length) < sizeof buffer) {
        const std::string where(buffer, size_t(length));
        struct stat there {};
        if (::lstat(where.c_str(), &there) != 0 || there.st_ino != own.st_ino ||
            there.st_dev != own.st_dev)
            return std::nullopt;
        if (where.size() > FRoot.size() && where.compare(0, FRoot.size(), FRoot) == 0 &&
            (FRoot == "/" || where[FRoot.size()] == '/'))
            return where.substr(FRoot == "/" ? 1 : FRoot.size() + 1);
        return kElsewhere;
    }
    if (errno != ENAMETOOLONG && length < PATH_MAX) return std::nullopt;
    std::vector<std::string> names;
    int level = ::dup(fd);
    struct stat at = own;
    while (level >= 0 && !(at.st_dev == FRootInfo.st_dev && at.st_ino == FRootInfo.st_ino)) {
        const int parent = ::openat(level, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat above {};
        std::string name;
        const bool up = parent >= 0 && ::fstat(parent, &above) == 0 &&
                        !(above.st_ino == at.st_ino && above.st_dev == at.st_dev) &&
                        NameInParent(parent, at, name);
        ::close(level);
        level = parent;
        if (!up) {
            if (parent >= 0) ::close(parent);
            return kElsewhere;  // the top of the file system, above the root
        }
        names.push_back(std::move(name));
        at = above;
    }
    if (level >= 0) ::close(level);
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += (path.empty() ? "" : "/") + *name;
    return path;
}

bool TFanotifyReader::Read(std::vector<TFanotifyEvent>& events) {
    for (;;) {
        const ssize_t got = ::read(FFd, FBuffer.data(), FBuffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return true;
        if (got <= 0) {
            if (got == 0) errno = EIO;
            return false;
        }
        // Events follow each other without padding: read by copying, never
        // through a pointer that may not be aligned.
        for (size_t at = 0; at + sizeof(fanotify_event_metadata) <= size_t(got);) {
            fanotify_event_metadata m;
            std::memcpy(&m, FBuffer.data() + at, sizeof m);
            if (m.event_len < sizeof m || at + m.event_len > size_t(got)) break;
            if (m.fd >= 0) ::close(m.fd);  // never with handles; closed all the same
            Decode(m, FBuffer.data() + at, events);
            at += m.event_len;
        }
    }
}

void TFanotifyReader::Decode(const fanotify_event_metadata& m, const char* event,
                             std::vector<TFanotifyEvent>& events) {
    if (m.mask & FAN_Q_OVERFLOW) {
        events.push_back({TFanotifyEvent::TKind::Overflow, {}, {}, false});
        return;
    }
    const bool folder = m.mask & FAN_ONDIR;
    // The folder handles and names of the event: one, or the old and the
    // new place of a rename.
    struct TPlace {
        bool inside = false;
        bool gone = false;  // the watched folder's own name in the folder above
        std::string path;
    } place, from, to;
    // An information record: its header, the file system's id, then the
    // folder's handle (its size, type and bytes) and the name in it.
    constexpr size_t kHandleAt = offsetof(fanotify_event_info_fid, handle);
    for (size_t at = m.metadata_len; at + kHandleAt + sizeof(file_handle) <= m.event_len;) {
        fanotify_event_info_header header;
        std::memcpy(&header, event + at, sizeof header);
        if (header.len == 0 || at + header.len > m.event_len) break;
        const char* handle = event + at + kHandleAt;
        uint32_t handleBytes = 0;
        std::memcpy(&handleBytes, handle, sizeof handleBytes);
        const size_t keySize = sizeof(file_handle) + handleBytes;
        const size_t recordEnd = at + header.len;
        at = recordEnd;
        TPlace* which = header.info_type == FAN_EVENT_INFO_TYPE_OLD_DFID_NAME   ? &from
                        : header.info_type == FAN_EVENT_INFO_TYPE_NEW_DFID_NAME ? &to
                        : header.info_type == FAN_EVENT_INFO_TYPE_DFID_NAME     ? &place
                                                                                : nullptr;
        if (!which || handle + keySize > event + recordEnd) continue;
        const std::string key(handle, keySize);
        const std::string name(
            handle + keySize,
            strnlen(handle + keySize, size_t(event + recordEnd - (handle + keySize))));
        if (m.mask & (FAN_DELETE_SELF | FAN_MOVE_SELF)) {
            // The folder itself ("."): only the watched folder's own end matters.
            which->inside = key == FRootHandle;
            continue;
        }
        if (!FParentHandle.empty() && key == FParentHandle && FRootName == name) {
            which->gone = true;
            continue;
        }
        std::string dir;
        which->inside = FolderOf(key, dir);
        if (which->inside) which->path = Joined(dir, name);
    }
    using K = TFanotifyEvent::TKind;
    if (m.mask & (FAN_DELETE_SELF | FAN_MOVE_SELF)) {
        if (place.inside) events.push_back({K::RootGone, {}, {}, true});
        return;
    }
    if ((m.mask & (FAN_DELETE | FAN_RENAME)) && (place.gone || from.gone)) {
        events.push_back({K::RootGone, {}, {}, true});
        return;
    }
    if (m.mask & FAN_RENAME) {
        // A folder moved changes the paths of every folder below it.
        if (folder) {
            FFolders.clear();
            FFolders[FRootHandle] = "";
        }
        if (from.inside && to.inside)
            events.push_back({K::Renamed, from.path, to.path, folder});
        else if (from.inside)
            events.push_back({K::Removed, from.path, {}, folder});
        else if (to.inside)
            events.push_back({K::New, to.path, {}, folder});
        return;
    }
    if (!place.inside) return;
    // A name created, written and closed in one go comes as one event.
    if (m.mask & FAN_CREATE) events.push_back({K::New, place.path, {}, folder});
    if (m.mask & FAN_DELETE) events.push_back({K::Removed, place.path, {}, folder});
    if (m.mask & (FAN_MODIFY | FAN_CLOSE_WRITE | FAN_ATTRIB | FAN_ACCESS) &&
        !(m.mask & (FAN_CREATE | FAN_DELETE)))
        events.push_back({K::Modified, place.path, {}, folder});
}

}  // namespace plenova
