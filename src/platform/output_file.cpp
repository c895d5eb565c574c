#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

namespace plenova {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one path
constexpr const char* kAccessList = "system.posix_acl_access";

std::string FolderOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string NameOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The descriptor a name stands for by itself, without looking at the file
// system: standard output and error, /dev/fd/N and /proc/self/fd/N. Such a
// name is written through a copy of the descriptor, so a shell's append
// (>>) and pipes behave as they do for any program.
int NamedDescriptor(std::string_view name) {
    if (IsStandardOutputName(name) || name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view digits = name.substr(prefix.size());
        int fd = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        if (error == std::errc() && end == digits.data() + digits.size() && fd >= 0) return fd;
    }
    return -1;
}

// The file a chain of symbolic links ends in (the path itself when it is no
// link or does not exist). Folders on the way are left as they are: a rename
// goes through them.
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) return current;                              // the open reports why
        if (static_cast<size_t>(length) == target.size()) continue;  // grew meanwhile: again
        const std::string next(target.data(), static_cast<size_t>(length));
        current = !next.empty() && next.front() == '/' ? next : FolderOf(current) + "/" + next;
    }
    throw std::system_error(ELOOP, std::generic_category(), path);
}

int ConnectSocket(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// What the old file had that a new one would not: owner, group, mode and
// access control list. The owner changes only where permitted (root, or a
// group the user belongs to); what cannot be kept is left at the new file's.
void KeepAttributes(int fd, const std::string& old, const struct stat& info) {
    [[maybe_unused]] int ignored = ::fchown(fd, info.st_uid, info.st_gid);
    if (ignored != 0) ignored = ::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
    ::fchmod(fd, info.st_mode & 07777);
    const ssize_t size = ::getxattr(old.c_str(), kAccessList, nullptr, 0);
    if (size <= 0) return;
    std::vector<char> list(static_cast<size_t>(size));
    const ssize_t got = ::getxattr(old.c_str(), kAccessList, list.data(), list.size());
    if (got > 0) ignored = ::fsetxattr(fd, kAccessList, list.data(), static_cast<size_t>(got), 0);
}

bool IsStream(mode_t mode) {
    return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode);
}

}  // namespace

std::string FinalPathOf(const std::string& path) {
    return FollowLinks(path);
}

bool IsStreamName(const std::string& name) {
    if (NamedDescriptor(name) >= 0) return true;
    struct stat info {};
    try {
        return ::stat(FollowLinks(name).c_str(), &info) == 0 && IsStream(info.st_mode);
    } catch (const std::system_error&) {
        return false;  // a loop of links: the open says so
    }
}

bool IsStandardOutputName(std::string_view name) {
    if (name == "-") return true;
    return name.size() > 2 && name[0] == '-' && name[1] == '.' &&
           name.find('/') == std::string_view::npos;
}

TOutputFile::TOutputFile(std::string target, TOptions options) : FTarget(std::move(target)) {
    if (FTarget.empty()) Fail(ENOENT);
    if (const int named = NamedDescriptor(FTarget); named >= 0) {
        FFd = ::fcntl(named, F_DUPFD_CLOEXEC, 3);
        if (FFd < 0) Fail(errno);
        return;
    }
    FFinal = FollowLinks(FTarget);
    struct stat info {};
    if (::stat(FFinal.c_str(), &info) != 0) {
        if (errno != ENOENT) Fail(errno);
        OpenBeside(FFinal, nullptr, options.newFileMode);
    } else if (S_ISREG(info.st_mode)) {
        OpenBeside(FFinal, &info, options.newFileMode);
    } else {
        OpenInPlace(FFinal, info.st_mode & S_IFMT);
    }
}

TOutputFile::~TOutputFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FTemporary.empty() && FFd >= 0) ::unlink(FTemporary.c_str());
}

void TOutputFile::OpenInPlace(const std::string& path, mode_t type) {
    switch (type) {
        case S_IFDIR:
            Fail(EISDIR);
        case S_IFBLK:
            // A disk: an export written there would overwrite a file system.
            throw std::system_error(EPERM, std::generic_category(),
                                    FTarget + ": a block device is never written");
        case S_IFSOCK:
            FFd = ConnectSocket(path);
            break;
        default:  // a pipe (waits for its reader, as a shell does) or a character device
            FFd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (FFd < 0) Fail(errno);
}

void TOutputFile::OpenBeside(const std::string& path, const struct stat* existing,
                             mode_t newFileMode) {
    RemoveTemporaryFilesOnSignals();
    // Names only need to differ between writers (O_EXCL settles a clash):
    // the clock and the process, no device to read.
    std::mt19937_64 random(
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<uint64_t>(::getpid()) << 32) ^ reinterpret_cast<uintptr_t>(this));
    const std::string folder = FolderOf(path), name = NameOf(path);
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
        FTemporary = folder + "/." + name + "." + std::to_string(random() % 1000000000) + ".tmp";
        // Marked before it exists: a signal at any moment finds it.
        FMark = std::make_unique<TTemporaryFileMark>(FTemporary);
        // A replacement is private until it has the old file's attributes;
        // a new file gets the mode asked for, less the umask.
        FFd = ::open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     existing ? 0600 : newFileMode);
        if (FFd >= 0) break;
        const int error = errno;
        FMark.reset();
        if (error != EEXIST) {
            FTemporary.clear();
            throw std::system_error(error, std::generic_category(),
                                    FTarget + ": cannot create a file in " + folder);
        }
    }
    if (FFd < 0) {
        FTemporary.clear();
        Fail(EEXIST);
    }
    if (existing) KeepAttributes(FFd, path, *existing);
}

void TOutputFile::Fail(int error) const {
    throw std::system_error(error, std::generic_category(), FTarget);
}

void TOutputFile::Write(std::string_view bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(FFd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

void TOutputFile::Commit() {
    if (FFd < 0) return;
    if (FTemporary.empty()) {
        const int fd = FFd;
        FFd = -1;
        if (::close(fd) != 0 && errno != EINTR) Fail(errno);
        return;
    }
    auto failAndRemove = [&](int error) {
        if (FFd >= 0) ::close(FFd);
        FFd = -1;
        ::unlink(FTemporary.c_str());
        FMark.reset();
        Fail(error);
    };
    if (::fsync(FFd) != 0) failAndRemove(errno);
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) failAndRemove(errno);
    if (::rename(FTemporary.c_str(), FFinal.c_str()) != 0) failAndRemove(errno);
    FMark.reset();
}

}  // namespace plenova
