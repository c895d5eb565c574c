// A stand-in xdg-open first on PATH while it lives: it records the folder
// it was started in and each argument on a line of its own, so a test sees
// the exact bytes that reach the desktop.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace plenova::testing {

struct StandInOpener {
    StandInOpener() {
        dir = std::filesystem::temp_directory_path() /
              ("plenova-launch-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "bin");
        const std::filesystem::path script = dir / "bin/xdg-open";
        // Records the folder and each argument on a line of its own.
        std::ofstream(script) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                 "done; } > \"$PLENOVA_LAUNCH_LOG.tmp\"\n"
                                 "mv \"$PLENOVA_LAUNCH_LOG.tmp\" \"$PLENOVA_LAUNCH_LOG\"\n";
        ::chmod(script.c_str(), 0755);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
        ::setenv("PLENOVA_LAUNCH_LOG", (dir / "log").c_str(), 1);
    }
    ~StandInOpener() {
        ::setenv("PATH", oldPath.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    bool Logged() const { return std::filesystem::exists(dir / "log"); }
    // What the stand-in recorded, once it has.
    std::string Log() {
        const std::filesystem::path log = dir / "log";
        for (int i = 0; i < 500 && !std::filesystem::exists(log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::stringstream text;
        text << std::ifstream(log).rdbuf();
        std::filesystem::remove(log);
        return text.str();
    }
    std::filesystem::path dir;
    std::string oldPath;
};

}  // namespace plenova::testing
