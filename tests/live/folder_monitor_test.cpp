// The folder monitor on real folders with real inotify: what each kind of
// change reports (exact names, moves paired, folders followed), bursts,
// the texts of its rules, and that starting and stopping leaves nothing.
#include "live/folder_monitor.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/in_child.h"

namespace plenova {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr TChangeTypes kAll = ctFileName | ctDirName | ctAttr | ctSize | ctLastWriteTime;

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "plenova-live-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

void Write(const fs::path& path, const std::string& text = "x") {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

std::string ActionName(TFolderAction action) {
    static const char* const kNames[] = {"new", "removed", "modified", "renamed-old",
                                         "renamed-new"};
    return kNames[static_cast<int>(action)];
}

// A monitor on a folder and everything it reported, in order.
class Watching {
  public:
    explicit Watching(const fs::path& folder, double changedSince = 0,
                      std::chrono::milliseconds look = 30s, bool fanotify = false) {
        monitor.SetUseFanotify(fanotify);
        monitor.SetFolder(folder.string());
        monitor.SetChangedSince(changedSince);
        monitor.SetUnwatchedLookInterval(look);
        monitor.SetMonitoredChanges(kAll);
        monitor.SetMonitorSubFolders(true);
        monitor.OnFolderChange = [this](TFolderMon&, const std::vector<TFolderItemInfo>& batch) {
            std::lock_guard lock(mutex);
            ++batches;
            for (const TFolderItemInfo& item : batch)
                items.push_back((item.Relist ? std::string("relist") : ActionName(item.Action)) +
                                " " + item.Name);
            changed.notify_all();
        };
        monitor.OnWatching = [this](TFolderMon&, const TWatchCoverage& c) {
            std::lock_guard lock(mutex);
            coverage = c;
            watching = true;
            changed.notify_all();
        };
        monitor.OnOverflow = [this](TFolderMon&) {
            std::lock_guard lock(mutex);
            overflowed = true;
            changed.notify_all();
        };
        monitor.OnStopped = [this](TFolderMon&, const std::string& reason) {
            std::lock_guard lock(mutex);
            stopped = reason;
            changed.notify_all();
        };
        monitor.Activate();
        Wait([this] { return watching; });
    }

    bool Wait(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, done);
    }
    // Waits until item has been reported; then returns everything reported
    // so far and forgets it.
    std::vector<std::string> Until(const std::string& item) {
        Wait([&] { return std::find(items.begin(), items.end(), item) != items.end(); });
        std::lock_guard lock(mutex);
        return std::exchange(items, {});
    }

    TFolderMon monitor;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> items;
    int batches = 0;
    bool watching = false;
    bool overflowed = false;
    TWatchCoverage coverage;
    std::string stopped;
};

bool Has(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += item + "; ";
    return text;
}

// The tests below run with a watch per folder (inotify) and, where the
// process may (root), with the file system marked as a whole (fanotify):
// both must report the same.
class FolderMonitorBackend : public ::testing::TestWithParam<bool> {
  protected:
    // A monitor of the backend under test; skipped where it cannot be had.
    std::unique_ptr<Watching> Watch(const fs::path& folder, double changedSince = 0) {
        auto w = std::make_unique<Watching>(folder, changedSince, 30s, GetParam());
        if (w->monitor.UsesFanotify() != GetParam()) return nullptr;
        return w;
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, FolderMonitorBackend, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "fanotify" : "inotify"; });

#define WATCH_OR_SKIP(name, ...)                                                       \
    auto name##Owner = Watch(__VA_ARGS__);                                             \
    if (!name##Owner) GTEST_SKIP() << "fanotify cannot be used here (not privileged)"; \
    Watching& name = *name##Owner

// Each change and what it must report (the last entry is waited for).
TEST_P(FolderMonitorBackend, EachChangeReportsItsExactNames) {
    TempFolder tmp, outside;
    const fs::path& t = tmp.path;
    fs::create_directories(t / "sub");
    fs::create_directories(t / "other");
    Write(t / "a.txt");
    Write(t / "sub/x");
    Write(outside.path / "coming");
    WATCH_OR_SKIP(w, t);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> expected;
    };
    const std::string ff = std::string("caf\xC3\xA9 \xFF");
    const std::vector<Case> cases = {
        {"create", [&] { Write(t / "new.txt"); }, {"new new.txt"}},
        {"append", [&] { Write(t / "a.txt", "more"); }, {"modified a.txt"}},
        {"rename",
         [&] { fs::rename(t / "a.txt", t / "b.txt"); },
         {"renamed-old a.txt", "renamed-new b.txt"}},
        {"move across folders",
         [&] { fs::rename(t / "sub/x", t / "other/x"); },
         {"renamed-old sub/x", "renamed-new other/x"}},
        {"out of the tree",
         [&] { fs::rename(t / "b.txt", outside.path / "b.txt"); },
         {"removed b.txt"}},
        {"into the tree",
         [&] { fs::rename(outside.path / "coming", t / "sub/coming"); },
         {"new sub/coming"}},
        {"delete", [&] { fs::remove(t / "new.txt"); }, {"removed new.txt"}},
        {"a name that is no UTF-8", [&] { Write(t / ff); }, {"new " + ff}},
        {"a new folder", [&] { fs::create_directory(t / "fresh"); }, {"new fresh"}},
        {"inside the new folder", [&] { Write(t / "fresh/inner"); }, {"new fresh/inner"}},
        {"a folder renamed",
         [&] { fs::rename(t / "fresh", t / "renamed"); },
         {"renamed-old fresh", "renamed-new renamed"}},
        {"inside it, under its new name",
         [&] { Write(t / "renamed/later"); },
         {"new renamed/later"}},
        {"a folder moved out",
         [&] { fs::rename(t / "renamed", outside.path / "gone"); },
         {"removed renamed"}},
    };
    for (const Case& c : cases) {
        c.change();
        const std::vector<std::string> got = w.Until(c.expected.back());
        auto at = std::find(got.begin(), got.end(), c.expected.front());
        ASSERT_NE(at, got.end()) << c.what << ": " << Joined(got);
        for (const std::string& item : c.expected)  // in this order, side by side
            EXPECT_TRUE(at != got.end() && *at++ == item) << c.what << ": " << Joined(got);
    }
    // The folder that left is no longer watched under its old name.
    Write(outside.path / "gone/after");
    Write(t / "marker");
    EXPECT_FALSE(Has(w.Until("new marker"), "new renamed/after"));
}

// What changed after a scan began and before the watches were set: those
// folders (and only those) are reported to be listed again.
TEST_P(FolderMonitorBackend, FoldersChangedBeforeTheWatchesAreListedAgain) {
    TempFolder tmp;
    fs::create_directories(tmp.path / "changed");
    fs::create_directories(tmp.path / "quiet/deep");
    std::this_thread::sleep_for(20ms);
    const double since =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::this_thread::sleep_for(20ms);
    Write(tmp.path / "changed/new");
    WATCH_OR_SKIP(w, tmp.path, since);
    const std::vector<std::string> got = w.Until("relist changed");
    EXPECT_EQ(Joined(got), "relist changed; ");
}

// Folders nested deeper than a path may name are watched all the same.
TEST_P(FolderMonitorBackend, FoldersBeyondPathMaxAreWatched) {
    TempFolder tmp;
    const std::string name(100, 'd');
    std::string relative;
    int fd = ::open(tmp.path.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 50; ++level) {  // 5,050 bytes of path
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        relative += (relative.empty() ? "" : "/") + name;
    }
    WATCH_OR_SKIP(w, tmp.path);
    EXPECT_EQ(w.coverage.watched, 51);
    ::close(::openat(fd, "bottom", O_WRONLY | O_CREAT, 0644));
    ::close(fd);
    const std::vector<std::string> got = w.Until("new " + relative + "/bottom");
    EXPECT_TRUE(Has(got, "new " + relative + "/bottom"));
}

// Ten thousand new files come in a few batches; a file written a thousand
// times is one change per batch.
TEST_P(FolderMonitorBackend, BurstsComeInBatches) {
    TempFolder tmp;
    WATCH_OR_SKIP(w, tmp.path);
    for (int i = 0; i < 10000; ++i)
        Write(tmp.path / ("f" + std::to_string(i)));
    for (int i = 0; i < 1000; ++i)
        Write(tmp.path / "f0", "again");
    Write(tmp.path / "last");
    const std::vector<std::string> got = w.Until("new last");
    size_t created = 0, modified = 0;
    for (const std::string& item : got) {
        created += item.rfind("new f", 0) == 0;
        modified += item == "modified f0";
    }
    EXPECT_EQ(created, 10000u);
    EXPECT_LT(modified, 100u);
    EXPECT_LT(w.batches, 1000);
}

TEST_P(FolderMonitorBackend, TheWatchedFolderRemovedEndsIt) {
    TempFolder tmp;
    const fs::path folder = tmp.path / "watched";
    fs::create_directories(folder);
    WATCH_OR_SKIP(w, folder);
    fs::remove(folder);
    EXPECT_TRUE(w.Wait([&] { return !w.stopped.empty(); }));
    EXPECT_EQ(w.stopped, folder.string() + " was removed or moved");
    EXPECT_TRUE(Has(w.items, "removed "));
}

// The watched folder's file system unmounted: said, and the monitor ends;
// it never keeps the file system from being unmounted. In a mount
// namespace of the test's own (root).
TEST_P(FolderMonitorBackend, TheWatchedFileSystemUnmountedEndsIt) {
    TempFolder tmp;
    const fs::path folder = tmp.path / "mounted";
    fs::create_directories(folder);
    const std::string report = testing::InChild(false, [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            return "skip";
        fs::create_directories(folder / "inside");
        auto owner = Watch(folder);
        if (!owner) return "skip";
        if (::umount(folder.c_str()) != 0)
            return std::string("the watched file system stays busy: ") + std::strerror(errno);
        owner->Wait([&] { return !owner->stopped.empty(); });
        return owner->stopped;
    });
    if (report == "skip") GTEST_SKIP() << "no mount namespace or no fanotify here";
    EXPECT_EQ(report, folder.string() + " was unmounted");
}

// A folder of the watched tree bound onto another one of it (a bind mount)
// is not watched a second time through its other name: changes are told
// under the name the walk records them by, never the mount's. In a mount
// namespace of the test's own (root).
TEST_P(FolderMonitorBackend, ABindMountInsideIsNotWatchedAgain) {
    TempFolder tmp;
    const fs::path& t = tmp.path;
    fs::create_directories(t / "a");
    fs::create_directories(t / "b");
    const std::string report = testing::InChild(false, [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount((t / "a").c_str(), (t / "b").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "skip";
        auto owner = Watch(t);
        if (!owner) return "skip";
        Write(t / "a/new");
        Write(t / "marker");
        return std::to_string(owner->coverage.folders) +
               " folders: " + Joined(owner->Until("new marker"));
    });
    if (report == "skip") GTEST_SKIP() << "no mount namespace or no fanotify here";
    EXPECT_EQ(report, "2 folders: new a/new; new marker; ");
}

TEST(FolderMonitor, ItsRulesAreSaid) {
    TempFolder tmp;
    TFolderMon monitor;
    auto error = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    monitor.SetFolder(tmp.path.string());
    EXPECT_EQ(error([&] { monitor.Activate(); }), "Please specify event(s) to be monitored");
    monitor.SetMonitoredChanges(ctFileName);
    monitor.SetFolder((tmp.path / "none").string());
    EXPECT_EQ(error([&] { monitor.Activate(); }), "Please supply valid/existing folder");
    monitor.SetFolder(tmp.path.string());
    int activated = 0, deactivated = 0;
    monitor.OnActivated = [&](TFolderMon&) { ++activated; };
    monitor.OnDeactivated = [&](TFolderMon&) { ++deactivated; };
    monitor.SetIsActive(true);
    monitor.Activate();  // already: nothing
    EXPECT_TRUE(monitor.IsActive());
    EXPECT_EQ(error([&] { monitor.SetFolder("/"); }),
              "Currently still actively monitoring a folder. Please deactivate before changing "
              "monitored folder.");
    EXPECT_EQ(error([&] { monitor.SetMonitoredChanges(kAll); }),
              "The monitor must be deactivated before changing the monitored event(s)");
    EXPECT_EQ(error([&] { monitor.SetMonitorSubFolders(true); }),
              "Please deactivate the monitor first");
    EXPECT_EQ(error([&] { monitor.SetFolder(tmp.path.string()); }), "");  // unchanged: fine
    monitor.SetIsActive(false);
    monitor.Deactivate();
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(deactivated, 1);
}

size_t Entries(const char* folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

// A thousand starts and stops, each stop at once: no descriptor or thread
// is left behind.
TEST(FolderMonitor, StartingAndStoppingLeavesNothing) {
    TempFolder tmp;
    fs::create_directories(tmp.path / "a/b");
    const size_t fds = Entries("/proc/self/fd"), threads = Entries("/proc/self/task");
    TFolderMon monitor;
    monitor.SetFolder(tmp.path.string());
    monitor.SetMonitoredChanges(kAll);
    monitor.SetMonitorSubFolders(true);
    for (int i = 0; i < 1000; ++i) {
        monitor.Activate();
        monitor.Deactivate();
    }
    EXPECT_EQ(Entries("/proc/self/fd"), fds);
    EXPECT_EQ(Entries("/proc/self/task"), threads);
}

// Writes text to a file of /proc; false when that is refused.
bool WriteProc(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// A user namespace of its own whose watch limit is 3,000 (so the budget is
// 1,976): of 2,500 folders the rest is left unwatched, said in the
// coverage, and looked at by their times instead; a file written in every
// folder is reported either way, none twice and none lost.
TEST(FolderMonitor, FoldersBeyondTheWatchLimitAreLookedAtInstead) {
    TempFolder tmp;
    constexpr int kFolders = 2500;
    for (int i = 0; i < kFolders; ++i)
        fs::create_directory(tmp.path / ("d" + std::to_string(i)));
    const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
    const std::string report = testing::InChild(false, [&]() -> std::string {
        if (::unshare(CLONE_NEWUSER) != 0 || !WriteProc("/proc/self/setgroups", "deny") ||
            !WriteProc("/proc/self/uid_map", "0 " + uid + " 1") ||
            !WriteProc("/proc/self/gid_map", "0 " + gid + " 1") ||
            !WriteProc("/proc/sys/user/max_inotify_watches", "3000"))
            return "skip";
        std::string found = "limit " + std::to_string(TFolderMon::WatchLimit());
        Watching w(tmp.path, 0, 100ms);
        found += "; watched " + std::to_string(w.coverage.watched) + " of " +
                 std::to_string(w.coverage.folders) + (w.coverage.limited ? " limited" : "");
        for (int i = 0; i < kFolders; ++i)
            Write(tmp.path / ("d" + std::to_string(i)) / "f");
        size_t reported = 0, looked = 0;
        w.Wait([&] {
            reported = looked = 0;
            for (const std::string& item : w.items) {
                reported += item.rfind("new d", 0) == 0;
                looked += item.rfind("relist d", 0) == 0;
            }
            return reported + looked >= size_t(kFolders);
        });
        return found + "; reported " + std::to_string(reported) + ", looked at " +
               std::to_string(looked);
    });
    if (report == "skip") GTEST_SKIP() << "no user namespace with a watch limit of its own";
    EXPECT_EQ(report, "limit 3000; watched 1976 of 2501 limited; reported 1975, looked at 525");
}

// More changes than the kernel holds while the monitor is busy: the
// overflow is said, so the folders are compared by their times.
TEST_P(FolderMonitorBackend, AnOverflowIsSaid) {
    TempFolder tmp;
    WATCH_OR_SKIP(w, tmp.path);
    std::mutex gate;
    std::unique_lock closed(gate);
    w.monitor.Deactivate();
    w.monitor.OnFolderChange = [&](TFolderMon&, const std::vector<TFolderItemInfo>&) {
        std::lock_guard wait(gate);  // held until the burst is written
    };
    w.monitor.Activate();
    w.Wait([&] { return w.watching; });
    // More than the kernel queues for the kind of watching.
    int64_t queued = 16384;
    std::ifstream(GetParam() ? "/proc/sys/fs/fanotify/max_queued_events"
                             : "/proc/sys/fs/inotify/max_queued_events") >>
        queued;
    if (queued > 100000) GTEST_SKIP() << "the kernel queues " << queued << " changes";
    Write(tmp.path / "first");
    std::this_thread::sleep_for(100ms);  // the monitor now waits in its handler
    for (int64_t i = 0; i < queued + 4000; ++i)
        Write(tmp.path / ("f" + std::to_string(i)));
    closed.unlock();
    EXPECT_TRUE(w.Wait([&] { return w.overflowed; }));
}

TEST(FolderMonitor, TheWatchBudgetLeavesTheUsersOtherProgramsTheirShare) {
    EXPECT_EQ(TFolderMon::WatchBudget(8192), 8192 - 1024);
    EXPECT_EQ(TFolderMon::WatchBudget(1'000'000), 900'000);
    EXPECT_EQ(TFolderMon::WatchBudget(500), 0);
}

}  // namespace
}  // namespace plenova
