#include "shell/item_launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "shell/trash.h"

extern char** environ;

namespace plenova {

namespace {

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - long(suffix.size()),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// The first bytes of a file: an ELF image (AppImages are ELF images too,
// whatever their name) or a script.
bool RunnableContent(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    static constexpr char kElf[] = {'\x7F', 'E', 'L', 'F'};
    char head[sizeof kElf] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got == sizeof head && std::memcmp(head, kElf, sizeof kElf) == 0) return true;
    return got >= 2 && head[0] == '#' && head[1] == '!';
}

}  // namespace

std::string FileUri(std::string_view path) {
    return "file://" + TrashInfoPathText(path);
}

bool MayRunWhenOpened(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    if (EndsWithNoCase(path, ".desktop") || EndsWithNoCase(path, ".appimage")) return true;
    return RunnableContent(path);
}

std::string StartProgram(const std::vector<std::string>& argv, const std::string& folder) {
    if (argv.empty()) return "no program";
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: closing the window does not take it along.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return argv[0] + ": " + std::strerror(error);
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

std::string OpenWithDesktop(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : (slash == 0 ? "/" : path.substr(0, slash));
    return StartProgram({"xdg-open", FileUri(path)}, folder);
}

}  // namespace plenova
