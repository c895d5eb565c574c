// The folder walk on real folders, against an independent count of the same
// tree made with std::filesystem and lstat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/file_name_encoding.h"
#include "engine/name_sort.h"
#include "engine/ntfs_files.h"
#include "engine/owner_ids.h"
#include "filter/walk_exclude_filter.h"

namespace plenova {
namespace {

namespace fs = std::filesystem;

// A folder of its own for one test, removed with all its content when the object goes out of
// scope. Anything that blocks the removal, such as a mount or a closed folder, has to be undone
// before that.
class TempFolder {
  public:
    TempFolder() {
        // The process id keeps test programs that run at the same time apart, and the counter does
        // so for several folders in one process.
        path_ = fs::temp_directory_path() /
                ("plenova-walk-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
        // A process that ended early may have left a folder of the same name behind.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The form with an error code does not throw for a failed removal; an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    // Creates the parent folders as needed. The stream is a temporary that closes at the end of
    // its statement, so the file has its full size when this returns.
    void File(const std::string& relative, size_t bytes) const {
        fs::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary) << std::string(bytes, 'x');
    }

  private:
    fs::path path_;
    static inline int count_ = 0;
};

struct Totals {
    int64_t files = 0, folders = 0;
    uint64_t size = 0, allocated = 0;
};

// The reference: every entry below root by lstat, links not followed, other
// file systems not entered, each inode's blocks counted once.
Totals Reference(const fs::path& root) {
    Totals t;
    struct stat rootInfo {};
    ::lstat(root.c_str(), &rootInfo);
    // The device is part of the key because inode numbers repeat from one file system to another.
    std::set<std::pair<dev_t, ino_t>> seen;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        if (S_ISDIR(info.st_mode)) {
            ++t.folders;
            // A mount point counts as a folder itself, but what lies below it does not count.
            if (info.st_dev != rootInfo.st_dev) it.disable_recursion_pending();
            continue;
        }
        ++t.files;
        // Each name of a hard-linked file adds the full size: report.pdf with its three names adds
        // 3 x 150000 bytes here, but its blocks once below.
        t.size += static_cast<uint64_t>(info.st_size);
        // A file with a single name skips the set. st_blocks counts units of 512 bytes, whatever
        // the block size of the file system.
        if (info.st_nlink < 2 || seen.insert({info.st_dev, info.st_ino}).second)
            t.allocated += static_cast<uint64_t>(info.st_blocks) * 512;
    }
    return t;
}

std::unique_ptr<TNTFS_FILES> Walk(const fs::path& root, std::u16string_view exclude = {},
                                  bool simple = false) {
    // Walks root and computes the totals as well. The listing method has to be chosen before
    // ProcessMFTRecords, and the totals can be computed only once the records exist. The filter is
    // passed as a plain pointer, so it is held here until the walk is over.
    auto store = std::make_unique<TNTFS_FILES>(TSourceKind::Slow, BytesToUtf16(root.string()));
    store->FForceSimpleListing = simple;
    const auto excluded = WalkExcludeFilter(exclude, false);
    store->ProcessMFTRecords(excluded.get());
    store->CalculateDirSizes(true, false, true, false, false);
    return store;
}

void ExpectMatchesReference(const TNTFS_FILES& store, const Totals& t) {
    // A failed ASSERT leaves this helper but not the calling test.
    ASSERT_FALSE(store.WasError) << Utf16ToBytes(store.ErrorMEssage);
    EXPECT_EQ(store.MFTRoot->SubFoldersNumFiles(), t.files);
    EXPECT_EQ(store.MFTRoot->SubFoldersNumDirs(), t.folders);
    EXPECT_EQ(store.MFTRoot->SubFoldersTotSize, t.size);
    EXPECT_EQ(store.MFTRoot->SubFoldersTotSizeAlloc, t.allocated);
}

// A tree with the awkward things a walk meets.
void MakeMixedTree(const TempFolder& tmp) {
    const fs::path& p = tmp.path();
    tmp.File("a.txt", 100);
    tmp.File("docs/report.pdf", 150000);
    tmp.File("docs/2024/q1.xls", 9000);
    tmp.File("docs/2024/deep/er/still.txt", 7);
    tmp.File(".hidden/secret", 12);
    tmp.File("empty.bin", 0);
    fs::create_directories(p / "empty-folder");
    // With the two links report.pdf has three names, so two of them must not add to the allocated
    // size.
    fs::create_hard_link(p / "docs/report.pdf", p / "report-link.pdf");
    fs::create_hard_link(p / "docs/report.pdf", p / "docs/2024/report-again.pdf");
    fs::create_directory_symlink(p / "docs", p / "docs-link");
    fs::create_directory_symlink(p, p / "docs/loop");  // a loop back to the root
    fs::create_symlink("nowhere", p / "dangling");
    // The lone byte E9 is not valid UTF-8, so the name has to survive the way to UTF-16 and back
    // by other means than plain decoding.
    std::ofstream(p / std::string("caf\xE9-latin1.txt")) << "old";  // not UTF-8
    std::ofstream(p / std::string("\xFF\xFE.bin")) << "bytes";
    // A sparse file: 10 MB of which one block is written.
    {
        std::ofstream sparse(p / "sparse.img");
        // Writing one byte behind 10 MB makes the size 10485761, while the gap takes no blocks
        // where the file system supports holes.
        sparse.seekp(10 << 20);
        sparse << 'x';
    }
}

TEST(FolderWalk, TotalsMatchAnIndependentCount) {
    TempFolder tmp;
    MakeMixedTree(tmp);
    // Both ways of listing a folder must give the same totals, so each is compared with a fresh
    // count.
    for (bool simple : {false, true}) {
        auto store = Walk(tmp.path(), {}, simple);
        ExpectMatchesReference(*store, Reference(tmp.path()));
    }
}

TEST(FolderWalk, RecordsNumbersNamesAndLinks) {
    TempFolder tmp;
    MakeMixedTree(tmp);
    auto store = Walk(tmp.path());
    EXPECT_EQ(store->MFTRoot->RecNo, kRootRecNo);
    // The root record holds the whole path as its name; the records below it hold just their own
    // part.
    EXPECT_EQ(store->MFTRoot->Name(), BytesToUtf16(tmp.path().string()));
    std::set<uint64_t> numbers;
    size_t notCounted = 0;
    for (const TMFT_RECORD* r : store->FFileList) {
        if (r == store->MFTRoot) continue;
        numbers.insert(r->RecNo);
        // Every path converts back to bytes that name the same entry.
        struct stat info {};
        // lstat looks at the link itself, so the dangling link passes this check too.
        const std::string path = Utf16ToBytes(store->GetRecordPath(r));
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        // A link is a leaf even if it points to a folder. If docs/loop were entered, the walk
        // would come back to the root without end.
        if (r->Name() == u"docs-link" || r->Name() == u"loop" || r->Name() == u"dangling") {
            EXPECT_FALSE(r->IsFolder());
            EXPECT_EQ(r->DOSAttrib & 0x400, 0x400u);
        }
        if (r->Name() == u".hidden") {
            // 0x12 joins the DOS attributes for a folder (0x10) and for hidden (0x2), the latter
            // taken from the leading dot.
            EXPECT_EQ(r->DOSAttrib & 0x12, 0x12u);
        }
        if (r->Name() == u"sparse.img") {
            EXPECT_EQ(r->FileSize, (10u << 20) + 1);
            EXPECT_EQ(r->DOSAttrib & 0x200, 0x200u);
        }
        notCounted += r->DoNotCountFlag;
    }
    EXPECT_EQ(notCounted, 2u);  // three names of report.pdf, one counted
    EXPECT_EQ(*numbers.begin(), 24u);
    // The set drops repeated numbers, so this line shows that there are no gaps, and the
    // comparison with the list size below shows that none was given twice. The root is left out of
    // both.
    EXPECT_EQ(*numbers.rbegin(), 24u + numbers.size() - 1);  // no gaps, none twice
    EXPECT_EQ(numbers.size(), store->FFileList.size() - 1);
}

// Workers make their records in batches of their own: whatever the number
// of workers, the store lists every folder before what it holds (the totals
// rely on it), numbers each record once and counts the same tree. The tree
// is large enough for several batches and for subtrees to be handed out.
TEST(FolderWalk, WorkersListEveryFolderBeforeItsContent) {
    TempFolder tmp;
    // Makes 12 x 12 x 60 = 8640 files of 0 to 81 bytes in 156 folders.
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b)
            for (int c = 0; c < 60; ++c)
                tmp.File(
                    "a" + std::to_string(a) + "/b" + std::to_string(b) + "/f" + std::to_string(c),
                    static_cast<size_t>(a + b + c));
    MakeMixedTree(tmp);
    const Totals reference = Reference(tmp.path());
    for (int32_t workers : {0, 1, 3}) {
        SCOPED_TRACE(workers);
        // Built by hand because the number of workers must be set before the walk starts.
        auto store =
            std::make_unique<TNTFS_FILES>(TSourceKind::Slow, BytesToUtf16(tmp.path().string()));
        store->FMaxWalkWorkers = workers;
        store->ProcessMFTRecords();
        std::set<const TMFT_RECORD*> listedFiles, listedFolders;
        std::set<uint64_t> numbers;
        for (const TMFT_RECORD* r : store->FFileList) {
            // The parent must already have been seen further up in the same list; the root alone
            // has none.
            if (r->ParentMFTRec) {
                ASSERT_TRUE(listedFiles.count(r->ParentMFTRec));
            }
            listedFiles.insert(r);
            ASSERT_TRUE(numbers.insert(r->RecNo).second) << r->RecNo;
        }
        for (const TMFT_RECORD* r : store->FDirList) {
            if (r->ParentMFTRec) {
                ASSERT_TRUE(listedFolders.count(r->ParentMFTRec));
            }
            listedFolders.insert(r);
        }
        // The folder list includes the root, which the reference does not count.
        EXPECT_EQ(static_cast<int64_t>(listedFolders.size()), reference.folders + 1);
        store->CalculateDirSizes(true, false, true, false, false);
        ExpectMatchesReference(*store, reference);
    }
}

// Mode, owner and group as lstat gives them, for every record and both
// listing methods; owners other than the test's own where it may chown.
TEST(FolderWalk, RecordsModeOwnerAndGroup) {
    TempFolder tmp;
    MakeMixedTree(tmp);
    const fs::path& p = tmp.path();
    fs::create_directories(p / "shared");
    ::chmod((p / "shared").c_str(), 01777);
    ::chmod((p / "a.txt").c_str(), 04750);
    // Giving files away needs root rights; without them the files keep the owner of the test.
    // lchown changes the link itself, which matters for the dangling one. Changing the owner may
    // clear the set-user-id bit, so the expected values are read back from the disk below.
    if (::geteuid() == 0) {
        ::lchown((p / "a.txt").c_str(), 12345, 54321);
        ::lchown((p / "dangling").c_str(), 777, 0);
    }
    for (bool simple : {false, true}) {
        auto store = Walk(p, {}, simple);
        for (const TMFT_RECORD* r : store->FFileList) {
            struct stat info {};
            const std::string path = Utf16ToBytes(store->GetRecordPath(r));
            ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
            // st_mode is wider than the field, but file type and permission bits together fit into
            // 16 bits.
            EXPECT_EQ(r->Mode, static_cast<uint16_t>(info.st_mode)) << path;
            EXPECT_EQ(OwnerIdAt(r->OwnerIndex), std::optional<uint32_t>(info.st_uid)) << path;
            EXPECT_EQ(OwnerIdAt(r->GroupIndex), std::optional<uint32_t>(info.st_gid)) << path;
        }
    }
}

TEST(FolderWalk, ExcludePrunesAndMissingRootFails) {
    TempFolder tmp;
    tmp.File("keep/a.txt", 10);
    tmp.File("skipme/big.bin", 5000);
    tmp.File("skipme/inner/more.bin", 5000);
    tmp.File("huge.bin", 3 << 20);
    // Two rules joined by "|": one by name and one by size. huge.bin has 3 MB and falls to the
    // second. more.bin matches neither, but goes because the folder above it is not entered.
    auto store = Walk(tmp.path(), u"skipme|>1M");
    for (const TMFT_RECORD* r : store->FFileList) {
        EXPECT_NE(r->Name(), u"skipme");
        EXPECT_NE(r->Name(), u"more.bin");
        EXPECT_NE(r->Name(), u"huge.bin");  // files that large are excluded
    }
    EXPECT_EQ(store->MFTRoot->SubFoldersNumFiles(), 1);
    EXPECT_EQ(store->MFTRoot->SubFoldersNumDirs(),
              1);  // "keep": folders are never excluded by size

    auto missing = Walk(tmp.path() / "nope");
    EXPECT_TRUE(missing->WasError);
    // A failed walk still leaves the root record in the list.
    EXPECT_EQ(missing->FFileList.size(), 1u);
}

TEST(FolderWalk, ProgressSplitsTheScoreAmongSubfolders) {
    TempFolder tmp;
    // Three folders share the whole and each passes half of its third to its two subfolders, so a
    // leaf is worth 16.67 percent. Reports are cut to whole numbers, which gives 16 after one leaf
    // and 33 after two.
    for (const char* top : {"s1", "s2", "s3"})
        for (const char* leaf : {"a", "b"})
            fs::create_directories(tmp.path() / top / leaf);
    TNTFS_FILES store(TSourceKind::Slow, BytesToUtf16(tmp.path().string()));
    store.FMaxWalkWorkers = 0;  // one thread: every step reports
    std::vector<int32_t> percents;
    store.OnProgress = [&](int32_t, int32_t percent, int64_t, int64_t) {
        percents.push_back(percent);
    };
    store.ProcessMFTRecords();
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_NE(std::find(percents.begin(), percents.end(), 16), percents.end());  // one sixth
    EXPECT_NE(std::find(percents.begin(), percents.end(), 33), percents.end());  // two sixths
    // Progress may repeat a value but must not go back.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

TEST(FolderWalk, CancelKeepsALinkedPartialTree) {
    TempFolder tmp;
    // Makes 60 folders f, 300 folders g and 300 files.
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 5; ++j)
            tmp.File("f" + std::to_string(i) + "/g" + std::to_string(j) + "/x.bin", 10);
    TNTFS_FILES store(TSourceKind::Slow, BytesToUtf16(tmp.path().string()));
    store.OnProgress = [&](int32_t, int32_t percent, int64_t, int64_t) {
        // Cancels from inside the walk, at the first report that is neither the start nor the end,
        // so that part of the tree is already recorded.
        if (percent > 0 && percent < 100) store.CancelProcess();
    };
    store.ProcessMFTRecords();
    store.CalculateDirSizes(true, false, true, false, false);
    EXPECT_LT(store.FFileList.size(), 1u + 60 + 300 + 300);
    for (const TMFT_RECORD* r : store.FFileList) {
        // Climbs from each record to its top, which must be the root: a cancel must not leave a
        // record hanging loose.
        const TMFT_RECORD* top = r;
        while (top->ParentMFTRec)
            top = top->ParentMFTRec;
        EXPECT_EQ(top, store.MFTRoot);
    }
    // Every folder was either listed whole or is named as not read, and the
    // folders above those say that their totals are lower bounds.
    std::map<const TMFT_RECORD*, size_t> listed;
    // Counts the direct children that were recorded for each folder.
    for (const TMFT_RECORD* r : store.FFileList)
        if (r->ParentMFTRec) ++listed[r->ParentMFTRec];
    std::set<const TMFT_RECORD*> unread, incomplete;
    for (const TUnreadFolder& u : store.FUnreadFolders) {
        EXPECT_EQ(u.Error, kUnreadCancelled);
        unread.insert(u.Folder);
        // Marks the unread folder itself and all folders above it up to the root.
        for (const TMFT_RECORD* up = u.Folder; up; up = up->ParentMFTRec)
            incomplete.insert(up);
    }
    EXPECT_FALSE(unread.empty());
    EXPECT_EQ(store.FUnreadableFolders, 0) << "a cancel is no failure to read";
    for (const TMFT_RECORD* r : store.FFileList) {
        if (!r->IsFolder()) continue;
        const std::u16string_view name = r->Name();
        // The root holds 60 folders, an f folder five and a g folder one file. The root is tested
        // first, because its name is a whole path.
        const size_t onDisk = r == store.MFTRoot ? 60 : name[0] == u'f' ? 5 : 1;
        // A folder listed halfway would give a number between 0 and onDisk and fail here.
        EXPECT_EQ(listed[r], unread.count(r) ? 0 : onDisk) << Utf16ToBytes(std::u16string(name));
        EXPECT_EQ((r->FileFlags & kFileFlagUnreadable) != 0, unread.count(r) == 1);
        EXPECT_EQ((r->FileFlags & kFileFlagIncomplete) != 0, incomplete.count(r) == 1);
    }
    EXPECT_TRUE(store.MFTRoot->FileFlags & kFileFlagIncomplete);
}

TEST(FolderWalk, OtherFileSystemsAreRecordedNotEntered) {
    TempFolder tmp;
    tmp.File("outside.txt", 5);
    fs::create_directories(tmp.path() / "mnt");
    if (::mount("plenova-test", (tmp.path() / "mnt").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Written after the mount, so the file lies on the tmpfs and not in the folder beneath it.
    tmp.File("mnt/inside.txt", 5);
    // A bind mount of the tree inside itself: entering it would never end.
    fs::create_directories(tmp.path() / "sub/again");
    // A bind mount keeps the device number of its source, so comparing device numbers alone would
    // not stop the walk here.
    const bool bound = ::mount(tmp.path().c_str(), (tmp.path() / "sub/again").c_str(), nullptr,
                               MS_BIND, nullptr) == 0;
    auto store = Walk(tmp.path());
    // The mounts must be gone before TempFolder removes the tree, as its removal would otherwise
    // run into them.
    if (bound) ::umount((tmp.path() / "sub/again").c_str());
    ::umount((tmp.path() / "mnt").c_str());
    bool sawMount = false, sawBind = false;
    for (const TMFT_RECORD* r : store->FFileList) {
        EXPECT_NE(r->Name(), u"inside.txt");
        sawMount = sawMount || (r->Name() == u"mnt" && r->IsFolder());
        sawBind = sawBind ||
                  (r->Name() == u"again" && r->IsFolder() && r->ParentMFTRec->Name() == u"sub");
    }
    EXPECT_TRUE(sawMount);
    EXPECT_EQ(sawBind, bound);
    EXPECT_EQ(store->MFTRoot->SubFoldersNumFiles(), 1);  // outside.txt only
}

TEST(FolderWalk, UnreadableFoldersStayEmptyAndAreCounted) {
    TempFolder tmp;
    tmp.File("open/a.txt", 5);
    tmp.File("closed/b.txt", 5);
    // The child below runs as another user, who must be able to enter the root and the open
    // folder.
    fs::permissions(tmp.path(), fs::perms::all);
    fs::permissions(tmp.path() / "open", fs::perms::all);
    fs::permissions(tmp.path() / "closed", fs::perms::none);
    // Permissions bind only a user without the power to ignore them.
    const pid_t pid = ::fork();
    // A process cannot take back this change of user, so it happens in a child and the other tests
    // keep their rights.
    if (pid == 0) {
        // The group has to change first, because a process that has given up root may no longer
        // change it. Exit code 77 tells the parent to skip the test.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(77);
        auto store = Walk(tmp.path());
        const TMFT_RECORD* closed = nullptr;
        const TMFT_RECORD* open = nullptr;
        for (const TMFT_RECORD* r : store->FFileList) {
            if (r->Name() == u"closed") closed = r;
            if (r->Name() == u"open") open = r;
        }
        const uint32_t both = kFileFlagUnreadable | kFileFlagIncomplete;
        // Failed expectations in the child would not reach the parent, so all checks are joined
        // into one exit code. _exit runs no destructors, which leaves the temporary folder to the
        // parent.
        const bool ok =
            store->FUnreadableFolders == 1 && store->MFTRoot->SubFoldersNumFiles() == 1 &&
            store->MFTRoot->SubFoldersNumDirs() == 2 && store->FUnreadFolders.size() == 1 &&
            store->FUnreadFolders[0].Folder == closed && store->FUnreadFolders[0].Error == EACCES &&
            UnreadReason(EACCES) == "could not be read: Permission denied" &&
            (closed->FileFlags & both) == both &&
            (store->MFTRoot->FileFlags & both) == kFileFlagIncomplete &&
            (open->FileFlags & both) == 0;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Opened again so that the folder can be listed and removed at the end.
    fs::permissions(tmp.path() / "closed", fs::perms::all);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Builds and removes a chain of folders through descriptors: its full paths
// are far longer than PATH_MAX.
void MakeChain(const fs::path& top, int depth) {
    // Each step is relative to an open folder, so no call sees a path longer than one name.
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth; ++i) {
        ::mkdirat(fd, "d", 0755);
        // The next level is opened before the current one is closed, so no more than two levels
        // are open at a time, whatever the depth.
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ::close(::openat(fd, "bottom.txt", O_CREAT | O_WRONLY, 0644));
    ::close(fd);
}

void RemoveChain(const fs::path& top) {
    // Move the second level up and drop the first, until nothing is left.
    const int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    // Each round makes the chain one level shorter: d/d/d becomes d/d and then d. Now d/d no
    // longer exists, the rename fails and the loop ends with the folder that holds bottom.txt.
    while (::renameat(fd, "d/d", fd, "next") == 0) {
        ::unlinkat(fd, "d", AT_REMOVEDIR);
        ::renameat(fd, "next", fd, "d");
    }
    // The last folder must be emptied before it can be removed.
    const int last = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::unlinkat(last, "bottom.txt", 0);
    ::close(last);
    ::unlinkat(fd, "d", AT_REMOVEDIR);
    ::close(fd);
}

TEST(FolderWalk, HundredThousandLevelsDeep) {
    TempFolder tmp;
    constexpr int kDepth = 100000;
    // In memory where possible: a hundred thousand folders on disk are slow.
    const bool inMemory = ::mount("plenova-deep", tmp.path().c_str(), "tmpfs", 0, "size=512m") == 0;
    MakeChain(tmp.path(), kDepth);
    auto store = Walk(tmp.path());
    // The root, one record for each level, and bottom.txt.
    EXPECT_EQ(store->FFileList.size(), 1u + kDepth + 1);
    EXPECT_EQ(store->MFTRoot->SubFoldersNumDirs(), kDepth);
    EXPECT_EQ(store->MFTRoot->SubFoldersNumFiles(), 1);
    EXPECT_EQ(store->FUnreadableFolders, 0);
    // Numbering visits the whole chain as well; code that called itself once for each level would
    // need 100000 stack frames here.
    int32_t index = 1;
    SetNameSortIndex(store->MFTRoot, index);
    // Counting starts at 1 and the kDepth + 2 records take one number each, so the next free
    // number is kDepth + 3.
    EXPECT_EQ(index, kDepth + 3);
    // Unmounting discards the whole chain at once; on disk it has to be taken apart before
    // TempFolder removes the rest.
    if (inMemory)
        ::umount(tmp.path().c_str());
    else
        RemoveChain(tmp.path());
}

}  // namespace
}  // namespace plenova
