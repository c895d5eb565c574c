// A piece of a test run in a child process: as "nobody" (root reads any
// file), or in a mount namespace of its own. The child's findings come back
// as text, which the test compares.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace plenova::testing {

// Runs work in a child process, as "nobody" when asked and the tests run as
// root (root reads any file), and returns what it reports.
inline std::string InChild(bool asNobody, const std::function<std::string()>& work) {
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        std::string text;
        if (asNobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            text = "cannot become nobody";
        else
            text = work();
        [[maybe_unused]] const ssize_t ignored = ::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = ::read(report[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(got));
    ::close(report[0]);
    ::waitpid(pid, nullptr, 0);
    return text;
}

}  // namespace plenova::testing
