/*
 * Appends time-stamped lines to one log file per process. EnableDiagnosticLog fixes the path and
 * then raises an atomic flag, which WriteLogLine tests before doing any work. The lock guards the
 * path and keeps the threads' writes apart, and the file is opened and closed for each line, so no
 * descriptor is held between calls.
 */
#include "engine/diagnostic_log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include "engine/file_name_encoding.h"

namespace plenova {

namespace {

std::atomic<bool> gLogOn{false};
std::mutex gLogLock;
std::string gLogFile;  // written under gLogLock

// The file name is fixed by the process start, so a run that goes on past
// midnight keeps its file and every process writes its own.
const std::time_t gProcessStart = std::time(nullptr);

// The text must fit in 32 bytes with its terminator; strftime returns 0 when it does not, which
// gives an empty string. The longest format used here takes 15 characters.
std::string FormatLocal(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    const size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

// An empty HOME counts as unset; the user database is asked next, and "/tmp" is the last resort.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string LogFolder() {
    // The base-directory rules: a relative XDG_STATE_HOME is ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string base =
        state && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
    return base + "/Plenova3/DebugLogs";
}

[[noreturn]] void Fail(const std::error_code& error, const std::string& what) {
    throw std::system_error(error, "Diagnostic log: " + what);
}

}  // namespace

void EnableDiagnosticLog(bool on) {
    std::lock_guard lock(gLogLock);
    // Switching off leaves the path in place, so DiagnosticLogFilePath still answers afterwards.
    if (on)
        gLogFile =
            LogFolder() + "/plenovalog" + FormatLocal(gProcessStart, "%Y%m%d%H%M%S") + ".log";
    // Stored after the path, so a thread that sees the flag on also finds the path set.
    gLogOn.store(on, std::memory_order_release);
}

bool DiagnosticLogEnabled() {
    return gLogOn.load(std::memory_order_acquire);
}

std::string DiagnosticLogFilePath() {
    std::lock_guard lock(gLogLock);
    return gLogFile;
}

void WriteLogLine(std::string_view text, int level) {
    if (!gLogOn.load(std::memory_order_acquire)) return;

    // The line is put together before the lock is taken, so other threads wait only for the file
    // work.
    std::string line =
        FormatLocal(std::time(nullptr), "%Y%m%d %H%M%S") + " L" + std::to_string(level) + " ";
    line.append(text);
    line.append("\r\n");

    std::error_code error;
    std::string failure;
    {
        std::lock_guard lock(gLogLock);
        const std::filesystem::path file(gLogFile);
        // Tested on every call, so a log folder removed during the run is created again by the
        // next line.
        if (!std::filesystem::exists(file, error))
            std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            failure = "cannot create " + file.parent_path().string();
        } else if (int fd =
                       ::open(gLogFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
                   fd < 0) {
            error.assign(errno, std::generic_category());
            failure = "cannot open " + gLogFile;
        } else {
            // The whole line goes out in one write on a descriptor opened for appending, so it
            // lands at the current end of the file.
            const ssize_t written = ::write(fd, line.data(), line.size());
            if (written != static_cast<ssize_t>(line.size())) {
                // A short write sets no errno, so it is reported as EIO.
                error.assign(written < 0 ? errno : EIO, std::generic_category());
                failure = "cannot write " + gLogFile;
            }
            // The descriptor is closed even after a failed write, but an earlier error is kept
            // over one from closing.
            if (::close(fd) != 0 && !error) {
                error.assign(errno, std::generic_category());
                failure = "cannot close " + gLogFile;
            }
        }
    }
    if (error) Fail(error, failure);  // raised only after the lock is released
}

void WriteLogLine(std::u16string_view text, int level) {
    // The other overload tests the flag too; testing here first spares the conversion when logging
    // is off.
    if (!gLogOn.load(std::memory_order_acquire)) return;
    WriteLogLine(std::string_view(Utf16ToBytes(text)), level);
}

}  // namespace plenova
