/*
 * Finds executables and puts together the command lines that start the program again with more
 * rights. ProgramOnPath does the searching, and CanRelaunchElevated combines its answer for pkexec
 * with a check that the session offers a place for the prompt. WindowRelaunchCommand builds on
 * ElevatedArguments and puts pkexec and env in front. Nothing is started here: the results are
 * plain strings and argument lists for a caller to run.
 */
#include "app/elevation.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/elevated_start.h"

namespace plenova {

namespace {

bool SessionCanAnswer() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || ::isatty(STDIN_FILENO);
}

}  // namespace

// Walks PATH from left to right. With "/usr/bin::/bin" the pieces are "/usr/bin", an empty one and
// "/bin"; the empty one is skipped, so it does not stand for the current folder.
std::string ProgramOnPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string folder(rest.substr(0, colon));
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        // The last piece has no colon after it, so the rest becomes empty and the loop ends.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return {};
}

std::string SelfExecutable() {
    std::error_code ignored;
    // The error_code overload does not throw; on failure the link is an empty path and the result
    // an empty string.
    return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
}

std::vector<std::string> ElevatedArguments(const std::string& self,
                                           const std::vector<std::string>& arguments) {
    std::vector<std::string> args = {self};
    args.insert(args.end(), arguments.begin(), arguments.end());
    args.push_back("--runningas");
    return args;
}

bool CanRelaunchElevated() {
    return !ProgramOnPath("pkexec").empty() && SessionCanAnswer();
}

std::vector<std::string> WindowRelaunchCommand(const std::string& self,
                                               const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"pkexec", "env"};
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                             "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name))
            command.push_back(std::string(name) + "=" + value);
    // The new window says when it is up (the asking one closes only then).
    command.push_back(std::string(kAnnounceVariable) + "=1");
    // env reads leading NAME=value words as settings and the first other word as the program, so
    // the program must follow all of them.
    const auto program = ElevatedArguments(self, arguments);
    command.insert(command.end(), program.begin(), program.end());
    return command;
}

std::string DeviceAccessMessage(const std::string& device) {
    return "cannot read " + device +
           ": run Plenova as root, or join the disk group (sudo usermod -aG disk $USER) and log "
           "in again";
}

}  // namespace plenova
