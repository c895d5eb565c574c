// A walked tree followed after the scan: each change is made on the disk,
// reported by a real folder monitor, landed in the store and read again;
// then the store's totals must equal an independent lstat count of the
// tree (sizes of every name, allocation once per inode, files, folders).
#include "live/live_changes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/in_child.h"
#include "engine/name_fold.h"

namespace plenova {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TTotals {
    uint64_t size = 0, allocated = 0;
    int64_t files = 0, folders = 0;
    bool operator==(const TTotals&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TTotals& t) {
    return out << t.size << " B, " << t.allocated << " B allocated, " << t.files << " files, "
               << t.folders << " folders";
}

// What the disk holds, counted by lstat alone; a folder of another file
// system is counted, not entered, as a walk does.
TTotals CountOnDisk(const fs::path& root) {
    TTotals t;
    std::set<std::pair<dev_t, ino_t>> counted;
    struct stat top {};
    ::lstat(root.c_str(), &top);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        if (S_ISDIR(info.st_mode)) {
            ++t.folders;
            if (info.st_dev != top.st_dev) it.disable_recursion_pending();
            continue;
        }
        ++t.files;
        t.size += uint64_t(info.st_size);
        if (info.st_nlink < 2 || counted.insert({info.st_dev, info.st_ino}).second)
            t.allocated += uint64_t(info.st_blocks) * 512;
    }
    return t;
}

TTotals CountInStore(const TNTFS_FILES& store) {
    const TMFT_RECORD& root = *store.FFileList.front();
    return {root.SubFoldersTotSize, root.SubFoldersTotSizeAlloc, root.SubFoldersNumFiles(),
            root.SubFoldersNumDirs()};
}

void Write(const fs::path& path, size_t bytes, bool append = false) {
    std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc))
        << std::string(bytes, 'x');
}

// A walk of root into a store, totalled.
std::unique_ptr<TNTFS_FILES> ScannedStore(const fs::path& root) {
    InitNameFoldTable();
    auto store = std::make_unique<TNTFS_FILES>(TSourceKind::Slow, root.u16string());
    store->ProcessMFTRecords();
    store->CalculateDirSizes(true, false, true, false, false);
    return store;
}

// The store of a walk of root, kept live by a monitor: Settle() waits for
// everything changed so far to be reported and reads it again.
class LiveTree {
  public:
    LiveTree(const fs::path& root, bool fanotify) : FRoot(root) {
        store = ScannedStore(root);
        FMonitor.SetUseFanotify(fanotify);
        FMonitor.SetFolder(root.string());
        FMonitor.SetMonitoredChanges(ctFileName | ctDirName | ctAttr | ctSize | ctLastWriteTime);
        FMonitor.SetMonitorSubFolders(true);
        FMonitor.OnFolderChange = [this](TFolderMon&, const std::vector<TFolderItemInfo>& batch) {
            std::lock_guard lock(FMutex);
            FPending.insert(FPending.end(), batch.begin(), batch.end());
            FChanged.notify_all();
        };
        FMonitor.OnWatching = [this](TFolderMon&, const TWatchCoverage&) {
            std::lock_guard lock(FMutex);
            FWatching = true;
            FChanged.notify_all();
        };
        FMonitor.Activate();
        std::unique_lock lock(FMutex);
        FChanged.wait_for(lock, 10s, [this] { return FWatching; });
    }

    // A marker file written last: once it is reported, so is everything
    // before it. It stays, and is counted like any file.
    void Settle() {
        const std::string marker = ".settled-" + std::to_string(++FMarkers);
        Write(FRoot / marker, 0);
        std::vector<TFolderItemInfo> changes;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait_for(lock, 10s, [&] {
                for (const TFolderItemInfo& c : FPending)
                    if (c.Name == marker) return true;
                return false;
            });
            changes = std::exchange(FPending, {});
        }
        if (SourceRemoved(changes)) return;
        store->RefreshNames(NamesChanged(*store, changes));
    }

    bool UsesFanotify() const { return FMonitor.UsesFanotify(); }

    std::unique_ptr<TNTFS_FILES> store;

  private:
    fs::path FRoot;
    TFolderMon FMonitor;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<TFolderItemInfo> FPending;
    bool FWatching = false;
    int FMarkers = 0;
};

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "plenova-livetree-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// With a watch per folder (inotify) and, where the process may, with the
// file system marked as a whole (fanotify).
class LiveChangesBackend : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Backends, LiveChangesBackend, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "fanotify" : "inotify"; });

TEST_P(LiveChangesBackend, TheTotalsFollowEveryChange) {
    TempFolder tmp, outside;
    const fs::path& t = tmp.path;
    fs::create_directories(t / "docs/old");
    fs::create_directories(t / "src");
    Write(t / "docs/a.txt", 1000);
    Write(t / "docs/old/b.txt", 5000);
    Write(t / "src/main.c", 20000);
    Write(t / "linked", 9000);
    Write(outside.path / "incoming", 7000);
    fs::create_directories(outside.path / "dir-in/deeper");
    Write(outside.path / "dir-in/deeper/f", 3000);
    LiveTree live(t, GetParam());
    if (live.UsesFanotify() != GetParam()) GTEST_SKIP() << "fanotify cannot be used here";
    ASSERT_EQ(CountInStore(*live.store), CountOnDisk(t));
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::string ff = std::string("n\xFF");
    const std::vector<Case> cases = {
        {"create", [&] { Write(t / "new.bin", 12345); }},
        {"append", [&] { Write(t / "docs/a.txt", 70000, true); }},
        {"truncate", [&] { fs::resize_file(t / "src/main.c", 10); }},
        {"delete a file", [&] { fs::remove(t / "docs/a.txt"); }},
        {"rename", [&] { fs::rename(t / "new.bin", t / "renamed.bin"); }},
        {"case-only rename", [&] { fs::rename(t / "renamed.bin", t / "Renamed.bin"); }},
        {"move across folders", [&] { fs::rename(t / "Renamed.bin", t / "docs/old/moved.bin"); }},
        {"move out of the tree", [&] { fs::rename(t / "docs/old/moved.bin", outside.path / "m"); }},
        {"move into the tree", [&] { fs::rename(outside.path / "incoming", t / "src/in"); }},
        {"a folder moved in", [&] { fs::rename(outside.path / "dir-in", t / "dir-in"); }},
        {"a new folder with files",
         [&] {
             fs::create_directories(t / "fresh/a/b");
             Write(t / "fresh/a/b/c", 4096);
             Write(t / "fresh/x", 100);
         }},
        {"onto an existing name",
         [&] {
             Write(t / "src/other", 333);
             fs::rename(t / "src/other", t / "src/in");
         }},
        {"an editor's save: temporary file renamed over",
         [&] {
             Write(t / "src/.main.c.swp", 50000);
             fs::rename(t / "src/.main.c.swp", t / "src/main.c");
         }},
        {"a name that is no UTF-8", [&] { Write(t / ff, 2048); }},
        {"a new hard link to a counted file",
         [&] { fs::create_hard_link(t / "linked", t / "docs/link2"); }},
        {"the counted name of a linked file removed", [&] { fs::remove(t / "linked"); }},
        {"a folder deleted", [&] { fs::remove_all(t / "docs"); }},
        {"a folder renamed", [&] { fs::rename(t / "fresh", t / "stale"); }},
        {"a file replaced by a folder",
         [&] {
             fs::remove(t / ff);
             fs::create_directories(t / ff / "inside");
             Write(t / ff / "inside/z", 10);
         }},
    };
    for (const Case& c : cases) {
        c.change();
        live.Settle();
        EXPECT_EQ(CountInStore(*live.store), CountOnDisk(t)) << "after: " << c.what;
    }
}

// Changes lost in an overflow are found by the folders' modification
// times: what was created, removed and renamed is read again.
TEST(LiveChanges, FoldersComparedByTheirTimesCatchUp) {
    TempFolder tmp;
    const fs::path& t = tmp.path;
    fs::create_directories(t / "a/b");
    Write(t / "a/one", 100);
    Write(t / "a/b/two", 200);
    const auto scanned = ScannedStore(t);
    TNTFS_FILES& store = *scanned;
    std::this_thread::sleep_for(20ms);  // a later modification time for what follows
    fs::remove(t / "a/one");
    Write(t / "a/b/three", 3000);
    fs::create_directories(t / "c");
    Write(t / "c/four", 4000);
    store.RefreshNames(NamesOfChangedFolders(store));
    EXPECT_EQ(CountInStore(store), CountOnDisk(t));
}

// The marks of a result that lacks what could not be read follow the disk:
// the unreadable folder removed, the folders above it are complete again;
// a new folder that cannot be read marks them again. As "nobody" (root
// reads every folder).
TEST(LiveChanges, FoldersNotReadKeepTheirMarksTrue) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempFolder tmp;
    const fs::path& t = tmp.path;
    fs::permissions(t, fs::perms::all);
    fs::create_directories(t / "sub/locked");
    fs::permissions(t / "sub", fs::perms::all);
    fs::permissions(t / "sub/locked", fs::perms::none);
    Write(t / "sub/a", 100);
    fs::permissions(t / "sub/a", fs::perms::all);
    const std::string report = testing::InChild(true, [&]() -> std::string {
        const auto scanned = ScannedStore(t);
        TNTFS_FILES& store = *scanned;
        const TMFT_RECORD& root = *store.FFileList.front();
        std::string found;
        auto marks = [&](const char* when) {
            found += std::string(when) + ": " +
                     ((root.FileFlags & kFileFlagIncomplete) ? "incomplete" : "complete") + " (" +
                     std::to_string(store.FUnreadFolders.size()) + " unread); ";
        };
        marks("scanned");
        PMFT_RECORD sub = nullptr;
        for (PMFT_RECORD child : root.Children())
            if (child->Name() == u"sub") sub = child;
        if (!sub) return std::string("no sub");
        ::rmdir((t / "sub/locked").c_str());
        store.RefreshNames({{sub, "locked"}});
        marks("removed");
        ::mkdir((t / "sub/closed").c_str(), 0);
        store.RefreshNames({{sub, "closed"}});
        marks("a new one");
        return found;
    });
    EXPECT_EQ(report,
              "scanned: incomplete (1 unread); removed: complete (0 unread); a new one: "
              "incomplete (1 unread); ");
}

// A file system mounted on a folder of the source hides what that folder
// held: it leaves the totals, as a rescan would show it; unmounted, the
// folder's own files count again. In a mount namespace of its own (root).
TEST(LiveChanges, AMountInsideTheSourceHidesWhatItCovers) {
    TempFolder tmp;
    const fs::path& t = tmp.path;
    fs::create_directories(t / "data/deep");
    Write(t / "data/a", 10000);
    Write(t / "data/deep/b", 20000);
    Write(t / "top", 300);
    const std::string report = testing::InChild(false, [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "skip";
        const auto scanned = ScannedStore(t);
        TNTFS_FILES& store = *scanned;
        auto same = [&](const char* when) {
            std::ostringstream out;
            if (!(CountInStore(store) == CountOnDisk(t)))
                out << when << ": " << CountInStore(store) << " against " << CountOnDisk(t) << "\n";
            return out.str();
        };
        if (::mount("tmpfs", (t / "data").c_str(), "tmpfs", 0, "size=1m") != 0) return "skip";
        Write(t / "data/on-the-mount", 500);
        std::string found;
        store.RemoveRecords(RecordsCoveredByMounts(store, {"data"}));
        found += same("mounted");
        ::umount2((t / "data").c_str(), MNT_DETACH);
        store.RefreshNames(NamesUncoveredByUnmounts(store, {"data"}));
        found += same("unmounted");
        return found.empty() ? "same" : found;
    });
    if (report == "skip") GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(report, "same");
}

}  // namespace
}  // namespace plenova
