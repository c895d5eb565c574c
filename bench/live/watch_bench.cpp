// watch-bench [--inotify] FOLDER: how long the folder monitor takes to set
// its watches on everything below FOLDER, how much memory they take in
// this program, and how long a burst of changes takes to arrive. Prints a
// Markdown row per measure. A privileged run marks the file system as a
// whole (fanotify) unless --inotify asks for a watch per folder.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "live/folder_monitor.h"

namespace {

long RssKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    const bool inotify = argc == 3 && std::string(argv[1]) == "--inotify";
    if (argc != 2 && !inotify) {
        std::fprintf(stderr, "usage: watch-bench [--inotify] FOLDER\n");
        return 2;
    }
    const char* folder = argv[argc - 1];
    plenova::TFolderMon monitor;
    monitor.SetUseFanotify(!inotify);
    monitor.SetFolder(folder);
    monitor.SetMonitoredChanges(plenova::ctFileName | plenova::ctDirName | plenova::ctAttr |
                                plenova::ctSize | plenova::ctLastWriteTime);
    monitor.SetMonitorSubFolders(true);
    std::mutex lock;
    std::condition_variable done;
    plenova::TWatchCoverage coverage;
    bool watching = false;
    size_t changes = 0;
    int overflows = 0;
    monitor.OnOverflow = [&](plenova::TFolderMon&) {
        std::lock_guard guard(lock);
        ++overflows;
        done.notify_all();
    };
    monitor.OnWatching = [&](plenova::TFolderMon&, const plenova::TWatchCoverage& c) {
        std::lock_guard guard(lock);
        coverage = c;
        watching = true;
        done.notify_all();
    };
    monitor.OnFolderChange = [&](plenova::TFolderMon&,
                                 const std::vector<plenova::TFolderItemInfo>& batch) {
        std::lock_guard guard(lock);
        changes += batch.size();
        done.notify_all();
    };
    const long before = RssKiB();
    const auto start = std::chrono::steady_clock::now();
    monitor.Activate();
    {
        std::unique_lock guard(lock);
        done.wait(guard, [&] { return watching; });
    }
    const double setMs = MsSince(start);
    const long after = RssKiB();
    std::printf("| %s: watches set on %lld of %lld folders (limit %lld) | %.0f ms |\n",
                monitor.UsesFanotify() ? "fanotify" : "inotify",
                static_cast<long long>(coverage.watched), static_cast<long long>(coverage.folders),
                static_cast<long long>(coverage.limit), setMs);
    std::printf("| program memory per watch | %.0f B |\n",
                (after - before) * 1024.0 / double(std::max<int64_t>(coverage.watched, 1)));
    const std::string burst = std::string(folder) + "/.watch-bench-burst";
    ::mkdir(burst.c_str(), 0755);
    {
        // Files written before the new folder is watched are found by
        // listing it, not reported: the burst waits for the watch.
        std::unique_lock guard(lock);
        done.wait_for(guard, std::chrono::seconds(30), [&] { return changes >= 1; });
    }
    const auto writing = std::chrono::steady_clock::now();
    for (int i = 0; i < 10000; ++i)
        std::ofstream(burst + "/f" + std::to_string(i)) << 'x';
    {
        std::unique_lock guard(lock);
        done.wait_for(guard, std::chrono::seconds(30),
                      [&] { return changes >= 10001 || overflows > 0; });
    }
    std::printf("| 10,000 new files reported (from the first write) | %.0f ms (%zu changes%s) |\n",
                MsSince(writing), changes,
                overflows ? ", then the kernel's queue overflowed: the folders are compared" : "");
    monitor.Deactivate();
    for (int i = 0; i < 10000; ++i)
        std::remove((burst + "/f" + std::to_string(i)).c_str());
    ::rmdir(burst.c_str());
    return 0;
}
