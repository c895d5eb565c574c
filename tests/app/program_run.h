// Running the built program, and the peers' programs, as a user runs them:
// no shell, both streams captured, optionally as "nobody".
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "resultfile/result_fixture.h"

namespace plenova::testing {

struct TRun {
    int status = -1;
    std::string out, err;
};

// How the program is started beyond its arguments.
struct TRunAs {
    std::vector<std::string> environment;  // NAME=value entries added or replaced
    bool unprivileged = false;             // as "nobody" when the tests run as root
};

// These runs have no display (as on a server): without a job option the
// program prints the totals instead of opening its window.
inline bool DisplayVariable(const std::string& name) {
    return name == "DISPLAY=" || name == "WAYLAND_DISPLAY=" || name == "QT_QPA_PLATFORM=";
}

inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& added) {
    std::vector<std::string> all = added;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (DisplayVariable(name)) continue;
        if (std::none_of(added.begin(), added.end(),
                         [&](const std::string& a) { return a.rfind(name, 0) == 0; }))
            all.push_back(entry);
    }
    return all;
}

inline std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& t : texts)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs program (a path, or a name looked up in PATH) with args, no shell,
// capturing both streams in files of dir.
inline TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const TempFolder& dir, const TRunAs& as = {}) {
    const std::string outPath = dir.File(".stdout"), errPath = dir.File(".stderr");
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> environment = ChildEnvironment(as.environment);
    const std::vector<char*> argv = NullTerminated(all), envp = NullTerminated(environment);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool dropRoot = as.unprivileged && ::geteuid() == 0;
    const pid_t pid = ::fork();
    if (pid == 0) {  // only async-signal-safe calls from here on
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (dropRoot &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::execvpe(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    TRun run;
    if (pid > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = ReadBytes(outPath);
    run.err = ReadBytes(errPath);
    return run;
}

struct TTotals {
    uint64_t size = 0, allocated = 0;
    int files = 0, folders = 0;
};

// "size\tallocated\tN files\tM folders\tpath" lines of --summary=bytes.
inline std::map<std::string, TTotals> Summary(const std::string& out) {
    std::map<std::string, TTotals> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        TTotals t;
        char path[4096] = {};
        if (std::sscanf(line.c_str(), "%lu\t%lu\t%d files\t%d folders\t%4095[^\n]", &t.size,
                        &t.allocated, &t.files, &t.folders, path) == 5)
            lines[path] = t;
    }
    return lines;
}

// The program under test, with a configuration folder of its own in dir.
inline TRun RunPlenova(std::vector<std::string> args, const TempFolder& dir,
                       const TRunAs& as = {}) {
    args.push_back("--configfolder=" + dir.File(".config"));
    return RunProgram(PLENOVA_BINARY, args, dir, as);
}

}  // namespace plenova::testing
