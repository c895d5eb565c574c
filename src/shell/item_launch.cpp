/*
 * Hands scanned items to the desktop and starts programs from argument vectors. StartProgram and
 * RunProgram both go through Spawn, which asks ProgramUser at each start and then uses either
 * posix_spawnp as this process or fork and execve as the desktop user. Both ways return a TSpawned
 * whose pid somebody has to wait for: StartProgram gives it to a detached thread, RunProgram waits
 * itself after reading standard error to its end. OpenWithDesktop builds on StartProgram, so its
 * result tells whether xdg-open started, not whether it could open the item.
 */
#include "shell/item_launch.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "shell/desktop_programs.h"
#include "shell/program_user.h"
#include "shell/trash.h"

extern char** environ;

namespace plenova {

namespace {

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
    // A shorter text would put the start of the comparison before text.begin().
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - long(suffix.size()),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// The first bytes of a file: an ELF image (AppImages are ELF images too,
// whatever their name) or a script.
bool RunnableContent(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer should the path have become a FIFO since
    // the caller's stat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    static constexpr char kElf[] = {'\x7F', 'E', 'L', 'F'};
    char head[sizeof kElf] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got == sizeof head && std::memcmp(head, kElf, sizeof kElf) == 0) return true;
    // Two bytes are enough here, so a file holding just "#!" counts as a script; an empty file
    // does not.
    return got >= 2 && head[0] == '#' && head[1] == '!';
}

}  // namespace

std::string FileUri(std::string_view path) {
    return "file://" + TrashInfoPathText(path);
}

bool IsDeviceItem(std::string_view item) {
    return item.size() > 6 && ::strncasecmp(item.data(), "mtp://", 6) == 0;
}

std::string ItemUri(std::string_view item) {
    return IsDeviceItem(item) ? std::string(item) : FileUri(item);
}

bool MayRunWhenOpened(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link is judged by the type and mode of its target.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    if (EndsWithNoCase(path, ".desktop") || EndsWithNoCase(path, ".appimage")) return true;
    return RunnableContent(path);
}

namespace {

// Without this wait an ended program would stay a zombie for as long as this process runs. Nobody
// else may wait for the same pid: once it is collected, the number can belong to another process.
void CollectExit(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Builds the null-terminated array the exec calls expect. The pointers lead into texts, which must
// outlive the result and stay unchanged.
std::vector<char*> PointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

struct TSpawned {
    // Above zero when the program started, and the receiver then has to wait for it.
    pid_t pid = -1;
    std::string failure;  // empty when it started
};

TSpawned SpawnAsThisProcess(const std::vector<std::string>& argv, const std::string& folder,
                            int errorFd) {
    std::vector<char*> args = PointersTo(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder changes in the child alone; the working directory of this process is shared by
    // its threads and stays.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (errorFd >= 0) posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: closing the window does not take it along.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // The error number is the return value, not errno, so strerror is given that. The child
    // inherits this process's environment as it stands.
    const int error = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return {-1, argv[0] + ": " + std::strerror(error)};
    return {pid, {}};
}

// fork and exec, since posix_spawn cannot change the user. Everything the
// child needs is prepared before the fork: between fork and exec a threaded
// process may only make async-signal-safe calls. A close-on-exec pipe
// carries the child's errno back when it does not get as far as exec.
TSpawned SpawnAsUser(const TProgramUser& user, const std::vector<std::string>& argv,
                     const std::string& folder, int errorFd) {
    // execve does not search PATH, so the program is looked up here, while allocating memory is
    // still allowed.
    const std::string program = FindOnPath(argv[0]);
    if (program.empty()) return {-1, argv[0] + ": " + std::strerror(ENOENT)};
    std::vector<char*> args = PointersTo(argv);
    std::vector<char*> environment = PointersTo(user.environment);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return {-1, argv[0] + ": " + std::strerror(errno)};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        int failure = 0;
        // The order matters: groups and gid come before setuid, which gives up the right to change
        // them, and chdir comes after it, so that the folder is entered with the user's rights.
        if (::setsid() < 0 || ::setgroups(user.groups.size(), user.groups.data()) != 0 ||
            ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0 ||
            (!folder.empty() && ::chdir(folder.c_str()) != 0) ||
            (errorFd >= 0 && ::dup2(errorFd, STDERR_FILENO) < 0))
            failure = errno;
        else
            ::execve(program.c_str(), args.data(), environment.data());
        // Reached when a step above failed or when execve returned, which it does only on failure.
        failure = failure ? failure : errno;
        [[maybe_unused]] const ssize_t ignored = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return {-1, argv[0] + ": " + std::strerror(errno)};
    }
    int failure = 0;
    ssize_t got = 0;
    // Waits until the child has reached exec or failed. A successful exec closes the child's write
    // end and the read gives 0 bytes; a failure arrives as one whole int.
    while ((got = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got != sizeof failure) return {pid, {}};
    int status = 0;
    // The failed child is collected here, because the caller gets -1 and has no pid to wait for.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {-1, argv[0] + ": " + std::strerror(failure)};
}

TSpawned Spawn(const std::vector<std::string>& argv, const std::string& folder, int errorFd) {
    // Both ways below read argv[0], so an empty vector has to stop here.
    if (argv.empty()) return {-1, "no program"};
    if (const std::optional<TProgramUser> user = ProgramUser())
        return SpawnAsUser(*user, argv, folder, errorFd);
    return SpawnAsThisProcess(argv, folder, errorFd);
}

// The end comes when no process holds the write end any more, so a descendant that inherited
// standard error counts too.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, size_t(got));
        else if (got == 0 || errno != EINTR)
            return text;
    }
}

}  // namespace

std::string StartProgram(const std::vector<std::string>& argv, const std::string& folder) {
    const TSpawned spawned = Spawn(argv, folder, -1);
    if (spawned.pid > 0) CollectExit(spawned.pid);
    return spawned.failure;
}

TProgramRun RunProgram(const std::vector<std::string>& argv) {
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) return {-1, std::strerror(errno)};
    // The write end is closed right after the start; with this copy open, ReadAll would never see
    // the end.
    const TSpawned spawned = Spawn(argv, {}, errors[1]);
    ::close(errors[1]);
    if (spawned.pid < 0) {
        ::close(errors[0]);
        return {-1, spawned.failure};
    }
    // Reading comes before waiting: a program that fills the pipe blocks until it is read, and
    // waiting first would then never end.
    TProgramRun run{-1, ReadAll(errors[0])};
    ::close(errors[0]);
    int status = 0;
    while (::waitpid(spawned.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

std::string OpenWithDesktop(const std::string& path) {
    if (IsDeviceItem(path)) return StartProgram({"xdg-open", path}, {});
    const size_t slash = path.rfind('/');
    // "/home/a/b.txt" gives "/home/a" and "/b.txt" gives "/". Without a slash the folder is empty
    // and the program starts in this process's folder.
    const std::string folder =
        slash == std::string::npos ? std::string() : (slash == 0 ? "/" : path.substr(0, slash));
    return StartProgram({"xdg-open", FileUri(path)}, folder);
}

}  // namespace plenova
