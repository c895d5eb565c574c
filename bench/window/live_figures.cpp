/*
 * Checks that a loaded window follows changes on disk, taking the file count of the result's root
 * as the signal. A single probe file first proves that changes arrive at all, then two bursts run
 * on a second thread while this one waits and the stall monitor records how long the GUI was held
 * up. The steps depend on their order: the probe and the first burst must be undone before the
 * next count is compared. A bind mount at the end tests the target list.
 */
#include "live_figures.h"

#include <sys/mount.h>
#include <unistd.h>

#include <QComboBox>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench_support.h"
#include "gui/drive_arrival.h"
#include "gui/main_window.h"
#include "gui/result_document.h"

namespace plenova::bench {

namespace {

// With no result it gives -1, which matches no expected count, so a wait simply goes on until a
// result is there again.
int64_t RootFiles(TfrmPlenovaMain& window) {
    const TScanResult* result = window.Document().Result();
    return result ? result->Session->Stores()[0]->FFileList.front()->SubFoldersNumFiles() : -1;
}

// The refresh jobs' time on their worker (mode Filtering until idle).
struct TJobClock {
    explicit TJobClock(TResultDocument& document) {
        QObject::connect(
            &document, &TResultDocument::ModeChanged, &context, [this](TWindowMode mode) {
                // An Idle that follows some other mode finds started unset and is ignored, so
                // drawing, for example, adds nothing to the total.
                if (mode == TWindowMode::Filtering) {
                    started = TClock::now();
                } else if (mode == TWindowMode::Idle && started != TClock::time_point{}) {
                    total += MsSince(started);
                    ++jobs;
                    started = {};
                }
            });
    }
    QObject context;  // the connection ends with the clock
    TClock::time_point started{};
    double total = 0;
    int jobs = 0;
};

// Runs change on another thread (the disk changes while the window runs)
// and waits until the result holds expected files; prints the figures.
void MeasureBurst(TfrmPlenovaMain& window, TStallMonitor& stalls, const char* what,
                  int64_t expected, const std::function<void()>& change) {
    // Made before the writer starts, so that a refresh set off by the very first file is counted.
    TJobClock jobs(window.Document());
    stalls.Reset();
    const auto start = TClock::now();
    std::thread writer(change);
    RunUntil([&] {
        // The count is read only when the document is idle, so a match in the middle of a refresh
        // does not end the wait. The limit keeps a missed change from hanging the benchmark; a
        // figure above 60,000 ms means it ran out.
        return MsSince(start) > 60000 ||
               (window.Document().Idle() && window.Tree() && RootFiles(window) == expected);
    });
    // A thread must be joined before its object goes, and change refers to the caller's locals.
    writer.join();
    const double ms = MsSince(start);
    std::printf(
        "| %s: in the result after (from the first change; %d refreshes on the worker, %.0f ms "
        "there) | %.0f ms | — |\n",
        what, jobs.jobs, jobs.total, ms);
    std::printf("| %s: longest GUI stall meanwhile | %.0f ms | ≤ 200 ms |\n", what,
                stalls.LongestMs());
}

}  // namespace

void MeasureLiveResults(TfrmPlenovaMain& window, TStallMonitor& stalls, const std::string& folder,
                        bool privateMounts) {
    // Live once a change reaches the result.
    const int64_t files = RootFiles(window);
    const std::string probe = folder + "/.live-probe";
    const auto watching = TClock::now();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // wait starts.
    std::ofstream(probe) << "p";
    RunUntil([&] { return RootFiles(window) == files + 1 || MsSince(watching) > 60000; });
    Row("scan shown → first change in the result (the watches set meanwhile, off the GUI thread)",
        MsSince(watching), "ms", "—");
    std::filesystem::remove(probe);
    // Waits for the old count again, since the bursts are measured against it.
    RunUntil([&] { return RootFiles(window) == files || MsSince(watching) > 60000; });

    // Made ahead of the burst, so that creating the folder is not part of its time.
    const std::string burst = folder + "/.live-burst";
    std::filesystem::create_directory(burst);
    RunUntil([&] { return window.Document().Idle(); });
    MeasureBurst(window, stalls, "10,000 new files", files + 10000, [&] {
        for (int i = 0; i < 10000; ++i)
            std::ofstream(burst + "/f" + std::to_string(i)) << "live";
    });
    MeasureBurst(window, stalls, "the 10,000 files removed", files, [&] {
        for (int i = 0; i < 10000; ++i)
            std::filesystem::remove(burst + "/f" + std::to_string(i));
    });
    std::filesystem::remove(burst);

    if (!privateMounts)
        return (void)std::printf(
            "| (no mount namespace of its own: the target list is not timed) | — | — |\n");
    auto* arrival = window.findChild<TDriveArrival*>();
    bool rebuilt = false;
    // Declared after rebuilt and so destroyed before it, which cuts the connection while the flag
    // still exists.
    QObject context;
    QObject::connect(arrival, &TDriveArrival::TargetsRebuilt, &context, [&] { rebuilt = true; });
    const std::string point = std::filesystem::temp_directory_path() / "plenova-live-bench-mount";
    std::filesystem::create_directories(point);
    if (::mount(folder.c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return (void)std::printf("| (the mount failed: %s) | — | — |\n", std::strerror(errno));
    stalls.Reset();
    const auto mounted = TClock::now();
    RunUntil([&] { return rebuilt || MsSince(mounted) > 20000; });
    std::printf(
        "| a drive mounted: target list rebuilt after %.0f ms (2 s wait included); longest GUI "
        "stall | %.0f ms | ≤ 200 ms |\n",
        MsSince(mounted), stalls.LongestMs());
    ::umount2(point.c_str(), MNT_DETACH);
    // Works only once the mount is detached. A plain remove takes just an empty folder and can't
    // reach into the bound one.
    std::filesystem::remove(point);
}

}  // namespace plenova::bench
