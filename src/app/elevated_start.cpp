#include "app/elevated_start.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/elevation.h"
#include "engine/diagnostic_log.h"

namespace plenova {

int StartWithOutputPipe(const std::vector<std::string>& command, std::string& failure) {
    if (command.empty()) {
        failure = "no program";
        return -1;
    }
    // Everything the child needs is made before the fork: after it only
    // calls that are safe in a copy of a process with threads.
    const std::string program = ProgramOnPath(command.front());
    if (program.empty()) {
        failure = command.front() + " is not installed";
        return -1;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        failure = std::strerror(errno);
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    // Twice forked: the program is nobody's child here and outlives us.
    const pid_t first = ::fork();
    if (first < 0) {
        failure = std::strerror(errno);
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    if (first == 0) {
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        ::dup2(ends[1], STDOUT_FILENO);  // dup2 clears close-on-exec on the copy
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    return ends[0];
}

bool SaysWindowUp(std::string_view output) {
    return output.find(kWindowUpLine) != std::string_view::npos;
}

bool WaitForWindowUp(int fd) {
    std::string output;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(buffer, static_cast<size_t>(got));
        if (SaysWindowUp(output)) break;
    }
    ::close(fd);
    return SaysWindowUp(output);
}

void AnnounceWindowUp() {
    if (!std::getenv(kAnnounceVariable)) return;
    ::unsetenv(kAnnounceVariable);  // not for what this window starts
    std::fwrite(kWindowUpLine.data(), 1, kWindowUpLine.size(), stdout);
    std::fflush(stdout);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    WriteLogLine("Told the window that started this one that it is up");
}

}  // namespace plenova
