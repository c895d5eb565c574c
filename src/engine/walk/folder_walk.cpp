#include "engine/walk/folder_walk.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "engine/diagnostic_log.h"
#include "engine/file_attributes.h"
#include "engine/file_name_encoding.h"
#include "engine/owner_ids.h"
#include "platform/directory_entries.h"

namespace plenova {

namespace {

constexpr size_t kListingBuffer = 64 * 1024;
// Folders deeper than this on one thread give their descriptor back while
// their subtrees are walked and reopen through ".." afterwards, so a tree of
// any depth needs a bounded number of open descriptors.
constexpr size_t kMaxOpenDepth = 256;
// Records a thread has made join the store's lists this many at a time.
constexpr size_t kListingBatch = 4096;

// One directory entry as listed, before it becomes a record.
struct TEntry {
    std::string name;  // bytes, as the file system has them
    bool folder = false;
    uint64_t size = 0, allocated = 0, device = 0, inode = 0;
    bool mountRoot = false;  // the root of another mount (bind mounts included)
    uint32_t links = 1;
    uint32_t attributes = 0;
    bool special = false;  // a device, FIFO or socket
    uint16_t mode = 0;
    uint16_t owner = kNoOwnerIndex, group = kNoOwnerIndex;
    TDateTime modified = 0, accessed = 0, created = 0;
};

uint64_t DeviceId(uint32_t major, uint32_t minor) {
    return (uint64_t{major} << 32) | minor;
}

uint32_t Attributes(const std::string& name, uint32_t mode, uint64_t size, uint64_t allocated) {
    uint32_t attributes = 0;
    if (S_ISDIR(mode)) attributes |= kAttrDirectory;
    if ((mode & 0222) == 0) attributes |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.') attributes |= kAttrHidden;
    if (S_ISLNK(mode)) attributes |= kAttrSymlink;
    if (S_ISREG(mode) && allocated < size) attributes |= kAttrSparse;
    return attributes;
}

bool IsSpecial(uint32_t mode) {
    return !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode);
}

void TakeOwnership(TEntry& entry, uint32_t mode, uint32_t uid, uint32_t gid) {
    entry.mode = static_cast<uint16_t>(mode);
    entry.owner = OwnerIndexOf(uid);
    entry.group = OwnerIndexOf(gid);
}

TDateTime FromStatx(const struct statx_timestamp& t) {
    return UnixTimeToDateTime(t.tv_sec, t.tv_nsec);
}

// Fills an entry from statx relative to the folder's descriptor; false when
// the entry vanished in between.
bool StatEntry(int dirFd, TEntry& entry) {
    struct statx info {};
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID |
                          STATX_INO | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_ATIME |
                          STATX_BTIME;
    if (::statx(dirFd, entry.name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &info) != 0)
        return false;
    entry.folder = S_ISDIR(info.stx_mode);
    entry.size = entry.folder ? 0 : info.stx_size;
    entry.allocated = entry.folder ? 0 : info.stx_blocks * 512;
    entry.device = DeviceId(info.stx_dev_major, info.stx_dev_minor);
    entry.inode = info.stx_ino;
    entry.links = info.stx_nlink;
    entry.attributes = Attributes(entry.name, info.stx_mode, info.stx_size, info.stx_blocks * 512);
    entry.special = IsSpecial(info.stx_mode);
    TakeOwnership(entry, info.stx_mode, info.stx_uid, info.stx_gid);
    entry.modified = FromStatx(info.stx_mtime);
    entry.accessed = FromStatx(info.stx_atime);
    entry.created = (info.stx_mask & STATX_BTIME) ? FromStatx(info.stx_btime) : 0;
    // A bind mount keeps its device number; only this attribute tells it.
    entry.mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                      (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
}

// A record takes what the disk says of its entry: when the walk adds it,
// and again when the entry is read after the scan.
void TakeEntry(TMFT_RECORD& rec, const TEntry& e) {
    rec.DOSAttrib = e.attributes;
    rec.FileSize = e.size;
    rec.AllocSize = e.allocated;
    rec.ModifiedDate = e.modified;
    rec.LastAccessDate = e.accessed;
    rec.CreatedDate = e.created;
    rec.Mode = e.mode;
    rec.OwnerIndex = e.owner;
    rec.GroupIndex = e.group;
    rec.FileFlags =
        e.special ? (rec.FileFlags | kFileFlagNotRegular) : (rec.FileFlags & ~kFileFlagNotRegular);
}

// Bulk listing: getdents64 into a 64 KiB buffer, statx per entry.
bool ListBulk(int dirFd, std::vector<TEntry>& out, std::vector<char>& buffer) {
    return ForEachDirectoryEntry(dirFd, buffer, [&](const char* name, unsigned char) {
        TEntry entry;
        entry.name = name;
        if (StatEntry(dirFd, entry)) out.push_back(std::move(entry));  // vanished: skipped
    });
}

// Simple listing: readdir plus lstat on the full path.
bool ListSimple(const std::string& path, std::vector<TEntry>& out) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    const std::string prefix = path == "/" ? path : path + "/";
    while (const dirent* d = ::readdir(dir)) {
        if (IsDotOrDotDot(d->d_name)) continue;
        TEntry entry;
        entry.name = d->d_name;
        struct stat info {};
        if (::lstat((prefix + d->d_name).c_str(), &info) != 0) continue;  // vanished
        entry.folder = S_ISDIR(info.st_mode);
        entry.size = entry.folder ? 0 : static_cast<uint64_t>(info.st_size);
        entry.allocated = entry.folder ? 0 : static_cast<uint64_t>(info.st_blocks) * 512;
        entry.device = DeviceId(major(info.st_dev), minor(info.st_dev));
        entry.inode = info.st_ino;
        entry.links = static_cast<uint32_t>(info.st_nlink);
        entry.attributes = Attributes(entry.name, info.st_mode, static_cast<uint64_t>(info.st_size),
                                      static_cast<uint64_t>(info.st_blocks) * 512);
        entry.special = IsSpecial(info.st_mode);
        TakeOwnership(entry, info.st_mode, info.st_uid, info.st_gid);
        entry.modified =
            UnixTimeToDateTime(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
        entry.accessed =
            UnixTimeToDateTime(info.st_atim.tv_sec, static_cast<uint32_t>(info.st_atim.tv_nsec));
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

// A walk over one subtree on one thread: depth first, with a stack of open
// folders instead of recursion, so depth costs memory, never stack.
//
// Its records come from the arenas it is given (a worker's own) or else
// from the store's (the store's own thread), and join the store's lists in
// batches, so that threads meet at the store's lock once per batch, not
// once per folder. A batch is listed before a folder of it is handed to a
// worker: every folder is listed before what it holds.
class TSubtreeWalk {
  public:
    TSubtreeWalk(TNTFS_FILES& store, TWalkState& state, TRecordArena* records = nullptr,
                 TNameArena* names = nullptr)
        : FStore(store),
          FState(state),
          FMain(std::this_thread::get_id() == state.scanThread),
          FRecords(records),
          FNames(names),
          FExclude(WalkExcludeMatcher(store, state)) {
        FBuffer.resize(kListingBuffer);
    }
    // Run and Add list what they made, so nothing is pending here (a worker's
    // walk ends while the store's thread holds the lock to join it).
    ~TSubtreeWalk() { ListPending(); }
    TSubtreeWalk(const TSubtreeWalk&) = delete;
    TSubtreeWalk& operator=(const TSubtreeWalk&) = delete;

    void Run(PMFT_RECORD root, int rootFd, uint64_t device, double score);

    struct TSubfolder {
        PMFT_RECORD rec;
        std::string name;
        uint64_t device;
    };
    // Records for entries of a folder already recorded; returns the new
    // folders to walk.
    std::vector<TSubfolder> Add(PMFT_RECORD folder, std::vector<TEntry>& entries, uint64_t device) {
        std::vector<TSubfolder> subfolders;
        AddEntries(folder, entries, device, subfolders);
        ListPending();
        return subfolders;
    }

  private:
    struct TFrame {
        PMFT_RECORD rec;
        int fd;  // -1 while given back (deep trees) or in the simple method
        std::vector<TSubfolder> subfolders;
        size_t next = 0;
        double subScore = 0;
    };

    // Lists a folder, adds its entries and returns its subfolders to walk.
    std::vector<TSubfolder> ListFolder(PMFT_RECORD folder, int fd, uint64_t device);
    void AddEntries(PMFT_RECORD folder, std::vector<TEntry>& entries, uint64_t device,
                    std::vector<TSubfolder>& subfolders);
    PMFT_RECORD NewRecord() { return FRecords ? FRecords->NewRecord() : FStore.NewRecord(); }
    // A further name of a file already counted: its size counts, its
    // allocation does not.
    void NoteLinkedName(PMFT_RECORD rec, const TEntry& e);
    // The records made since the last batch join the store's lists.
    void ListPending();
    void ListPendingLocked();
    void Enter(PMFT_RECORD folder, int fd, uint64_t device, double score);
    void FolderDone(double leafScore);
    void ReportProgress();
    bool StartWorker(PMFT_RECORD folder, int fd, uint64_t device, double score);

    TNTFS_FILES& FStore;
    TWalkState& FState;
    bool FMain;              // the scan's own thread: the only one that reports progress
    TRecordArena* FRecords;  // null: the store's
    TNameArena* FNames;
    std::vector<PMFT_RECORD> FPending;  // made, not listed yet
    std::u16string FName;
    std::vector<char> FBuffer;
    std::vector<TEntry> FEntries;
    std::vector<TFrame> FStack;
    std::unique_ptr<TWalkExcludeMatcher> FExclude;  // null without an exclude filter
};

void TSubtreeWalk::ReportProgress() {
    if (FMain) ReportWalkProgress(FStore, FState);
}

std::vector<TSubtreeWalk::TSubfolder> TSubtreeWalk::ListFolder(PMFT_RECORD folder, int fd,
                                                               uint64_t device) {
    FEntries.clear();
    std::vector<TSubfolder> subfolders;
    bool listed = false;
    if (fd >= 0 && !FState.forceSimple) {
        if (DiagnosticLogEnabled())
            WriteLogLine(u"SlowScanFolderAlloc: " + FStore.GetRecordPath(folder));
        listed = ListBulk(fd, FEntries, FBuffer);
        if (!listed) {
            WriteLogLine("SlowScanFolderAlloc: failed, falling back to SlowScanFolder method");
            FEntries.clear();
        }
    }
    if (!listed) listed = ListSimple(Utf16ToBytes(FStore.GetRecordPath(folder)), FEntries);
    if (!listed) {
        FState.NoteUnread(folder, errno != 0 ? errno : EIO);
        return subfolders;
    }
    AddEntries(folder, FEntries, device, subfolders);
    return subfolders;
}

void TSubtreeWalk::AddEntries(PMFT_RECORD folder, std::vector<TEntry>& entries, uint64_t device,
                              std::vector<TSubfolder>& subfolders) {
    // The exclude filter judges each entry before it is added.
    if (FExclude) {
        auto excluded = [&](const TEntry& e) {
            const std::u16string name = BytesToUtf16(e.name);
            return FExclude->Excludes({folder, name, e.folder, e.size, e.allocated, e.modified});
        };
        entries.erase(std::remove_if(entries.begin(), entries.end(), excluded), entries.end());
    }
    uint64_t recNo = FState.nextRecNo.fetch_add(entries.size());
    int64_t folders = 0;
    for (TEntry& e : entries) {
        PMFT_RECORD rec = NewRecord();
        rec->RecNo = recNo++;
        rec->ParentMFTRec = folder;
        rec->FileRecFlags = e.folder ? (kRecordInUse | kRecordIsFolder) : kRecordInUse;
        TakeEntry(*rec, e);
        FName.clear();
        AppendBytesAsUtf16(e.name, FName);
        if (FNames)
            TNTFS_FILES::SetRecordName(rec, FName, *FNames);
        else
            FStore.SetRecordName(rec, FName);
        if (!e.folder && e.links > 1) NoteLinkedName(rec, e);
        FPending.push_back(rec);
        if (e.folder) {
            ++folders;
            // Symbolic links are files here; a folder on another file system
            // or another mount of this one is recorded, not entered.
            if (e.device == device && !e.mountRoot)
                subfolders.push_back({rec, std::move(e.name), e.device});
        }
    }
    FState.folders += folders;
    FState.files += static_cast<int64_t>(entries.size()) - folders;
    if (FPending.size() >= kListingBatch) ListPending();
}

void TSubtreeWalk::NoteLinkedName(PMFT_RECORD rec, const TEntry& e) {
    std::lock_guard lock(FState.linksLock);
    if (!FState.countedInodes.FirstName(e.device, e.inode)) rec->DoNotCountFlag = true;
    // Kept with the device number as stat gives it, as other tools write it.
    FStore.FLinkedFiles[rec->RecNo] = {
        makedev(static_cast<uint32_t>(e.device >> 32), static_cast<uint32_t>(e.device)), e.inode,
        e.links};
}

void TSubtreeWalk::ListPending() {
    if (FPending.empty()) return;
    std::lock_guard lock(FStore.SlowScanCrit);
    ListPendingLocked();
}

void TSubtreeWalk::ListPendingLocked() {
    for (PMFT_RECORD rec : FPending) {
        FStore.AddToFileList(rec);
        if (rec->IsFolder()) FStore.AddToDirList(rec);
    }
    FPending.clear();
}

void TSubtreeWalk::FolderDone(double leafScore) {
    FState.score.fetch_add(leafScore);
    ReportProgress();
}

void TSubtreeWalk::Enter(PMFT_RECORD folder, int fd, uint64_t device, double score) {
    std::vector<TSubfolder> subfolders;
    if (FStore.Cancelled())
        FState.NoteUnread(folder, kUnreadCancelled);
    else
        subfolders = ListFolder(folder, fd, device);
    if (subfolders.empty()) {
        if (fd >= 0) ::close(fd);
        FolderDone(score);
        return;
    }
    const double subScore = score / static_cast<double>(subfolders.size());
    // Deep trees: the folder above gives its descriptor back while this one is open.
    if (FStack.size() >= kMaxOpenDepth && FStack.back().fd >= 0) {
        ::close(FStack.back().fd);
        FStack.back().fd = -1;
    }
    FStack.push_back({folder, fd, std::move(subfolders), 0, subScore});
}

bool TSubtreeWalk::StartWorker(PMFT_RECORD folder, int fd, uint64_t device, double score) {
    const size_t limit = FStore.FMaxWalkWorkers >= 0 ? static_cast<size_t>(FStore.FMaxWalkWorkers)
                                                     : SlowScanWorkerLimit();
    // Most subfolders find every worker busy: that needs no lock.
    if (FState.liveWorkers.load() >= limit) return false;
    std::lock_guard lock(FStore.SlowScanCrit);
    if (FState.liveWorkers.load() >= limit) return false;
    auto& workers = FStore.SlowScanThreads;
    auto idle =
        std::find_if(workers.begin(), workers.end(),
                     [](const std::unique_ptr<TSlowScanThread>& w) { return w->ThreadComplete(); });
    if (idle == workers.end()) {
        workers.push_back(std::make_unique<TSlowScanThread>(FStore, FState));
        idle = workers.end() - 1;
    }
    ++FState.liveWorkers;
    ListPendingLocked();  // the folder and those above it first
    (*idle)->Walk(folder, fd, device, score);
    return true;
}

void TSubtreeWalk::Run(PMFT_RECORD root, int rootFd, uint64_t device, double score) {
    Enter(root, rootFd, device, score);
    while (!FStack.empty()) {
        TFrame& frame = FStack.back();
        if (frame.next == frame.subfolders.size() || FStore.Cancelled()) {
            // A cancelled walk leaves the rest unlisted, and says so.
            for (size_t rest = frame.next; rest < frame.subfolders.size(); ++rest)
                FState.NoteUnread(frame.subfolders[rest].rec, kUnreadCancelled);
            // Back up one level: the folder above may need its descriptor again.
            const int fd = frame.fd;
            FStack.pop_back();
            if (!FStack.empty()) {
                if (FStack.back().fd < 0 && fd >= 0 && !FState.forceSimple)
                    FStack.back().fd = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ++FState.foldersProcessed;
                ReportProgress();
            }
            if (fd >= 0) ::close(fd);
            continue;
        }
        TSubfolder sub = std::move(frame.subfolders[frame.next++]);
        const double subScore = frame.subScore;
        // The exclude filter once more, before descending.
        if (FExclude && FExclude->ExcludesFolder(*sub.rec)) continue;
        int childFd = -1;
        if (!FState.forceSimple) {
            childFd = frame.fd >= 0 ? ::openat(frame.fd, sub.name.c_str(),
                                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                    : -1;
            if (childFd < 0) {
                // Permission denied, vanished: the folder stays, empty.
                FState.NoteUnread(sub.rec, errno);
                FState.score.fetch_add(subScore);
                ++FState.foldersProcessed;
                continue;
            }
            if (StartWorker(sub.rec, childFd, sub.device, subScore)) {
                ++FState.foldersProcessed;
                continue;
            }
        }
        Enter(sub.rec, childFd, sub.device, subScore);
        if (FStack.empty() || FStack.back().rec != sub.rec)
            ++FState.foldersProcessed;  // a folder without subfolders is done at once
    }
    ListPending();
}

}  // namespace

std::unique_ptr<TWalkExcludeMatcher> WalkExcludeMatcher(const TNTFS_FILES& store,
                                                        const TWalkState& state) {
    return state.exclude ? state.exclude->NewMatcher(store.FPathSeparator) : nullptr;
}

void ReportWalkProgress(TNTFS_FILES& store, const TWalkState& state) {
    if (!store.OnProgress) return;
    store.OnProgress(store.index, static_cast<int32_t>(std::min(state.score.load(), 1.0) * 100),
                     state.files.load(), state.folders.load());
}

void FinishWalk(TNTFS_FILES& store, TWalkState& state) {
    store.FNextWalkRecNo = state.nextRecNo;
    store.FUnreadableFolders = state.unreadableFolders;
    store.FUnreadFolders = std::move(state.unread);
    MarkIncompleteFolders(store.FUnreadFolders);
    if (store.FUnreadableFolders > 0)
        WriteLogLine("Folders that could not be read: " + std::to_string(store.FUnreadableFolders));
    if (store.OnProgress)
        store.OnProgress(store.index, 100, state.files.load(), state.folders.load());
}

unsigned SlowScanWorkerLimit() {
    // The processors this process may run on (taskset, a container's CPU
    // set), not all the machine has: many more workers than processors only
    // contend for them. But a walk of a tree not in the cache waits on the
    // disk, and a few walkers more keep its queue full: on two processors
    // four workers read a cold tree a fifth sooner than one, and a warm one
    // as fast. Asked once: the C library reads /sys every time.
    static const unsigned processors = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            return static_cast<unsigned>(CPU_COUNT(&allowed));
        return std::thread::hardware_concurrency();
    }();
    constexpr unsigned kFewestWorkers = 4;
    return processors > 1 ? std::max(processors - 1, kFewestWorkers) : 0;
}

TSlowScanThread::TSlowScanThread(TNTFS_FILES& store, TWalkState& state)
    : FNF(store), FState(state), FThread(&TSlowScanThread::Execute, this) {}

TSlowScanThread::~TSlowScanThread() {
    {
        std::lock_guard lock(FLock);
        FTerminate = true;
    }
    FSignal.notify_one();
    FThread.join();
    FNF.AdoptArenas(std::move(FRecords), std::move(FNames));
}

void TSlowScanThread::Walk(PMFT_RECORD parent, int dirFd, uint64_t device, double folderScore) {
    {
        std::lock_guard lock(FLock);
        FParentRec = parent;
        FDirFd = dirFd;
        FDevice = device;
        FFolderScore = folderScore;
        FHasWork = true;
        FComplete.store(false, std::memory_order_release);
    }
    FSignal.notify_one();
}

void TSlowScanThread::Execute() {
    TSubtreeWalk walk(FNF, FState, &FRecords, &FNames);
    while (true) {
        std::unique_lock lock(FLock);
        FSignal.wait(lock, [this] { return FHasWork || FTerminate; });
        if (!FHasWork) return;  // terminated with nothing to do
        FHasWork = false;
        lock.unlock();
        walk.Run(FParentRec, FDirFd, FDevice, FFolderScore);
        // Idle before the count drops: a free slot always has an idle worker.
        FComplete.store(true, std::memory_order_release);
        FState.WorkerEnded();
    }
}

void TNTFS_FILES::DoSlowMode(const TWalkExclude* exclude) {
    TWalkState state;
    state.exclude = exclude;
    state.forceSimple = FForceSimpleListing;
    state.scanThread = std::this_thread::get_id();

    // The root: named with the source path without a trailing "/" ("/" stays).
    std::u16string rootName = FSource;
    while (rootName.size() > 1 && rootName.back() == u'/')
        rootName.pop_back();
    const std::string rootPath = Utf16ToBytes(rootName);
    PMFT_RECORD root = NewRecord();
    root->RecNo = kRootRecNo;
    root->FileRecFlags = kRecordInUse | kRecordIsFolder;
    root->DOSAttrib = kAttrDirectory;
    SetRecordName(root, rootName);
    AddToFileList(root);
    AddToDirList(root);
    if (ScanDeviceSource(root, state)) return;

    struct stat info {};
    const bool found = ::stat(rootPath.c_str(), &info) == 0;
    if (found) {
        root->ModifiedDate =
            UnixTimeToDateTime(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
        root->Mode = static_cast<uint16_t>(info.st_mode);
        root->OwnerIndex = OwnerIndexOf(info.st_uid);
        root->GroupIndex = OwnerIndexOf(info.st_gid);
    }

    WriteLogLine("DoSlowMode - SlowScanFolder");
    WriteLogLine("SlowScanFolder Start");
    if (!found || !S_ISDIR(info.st_mode)) {
        SetError("Cannot scan " + rootPath + ": " +
                 (found ? std::string("not a folder") : std::strerror(errno)));
        return;
    }
    int rootFd = -1;
    if (!state.forceSimple) {
        WriteLogLine("Calling SlowScanFolderAlloc");
        rootFd = ::open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        WriteLogLine("Force use XP compatible file scanning");
    }
    TSubtreeWalk(*this, state)
        .Run(root, rootFd, DeviceId(major(info.st_dev), minor(info.st_dev)), 1.0);

    // Wait for the workers, reporting progress meanwhile (the last one to
    // end wakes this thread at once); then end them.
    {
        std::unique_lock lock(state.workersLock);
        while (!state.workerEnded.wait_for(lock, std::chrono::milliseconds(50),
                                           [&] { return state.liveWorkers.load() == 0; })) {
            lock.unlock();
            ReportWalkProgress(*this, state);
            lock.lock();
        }
    }
    {
        std::lock_guard lock(SlowScanCrit);
        SlowScanThreads.clear();
    }
    FinishWalk(*this, state);
}

// --- after the scan: names read again ---

namespace {

using TFileKey = std::pair<uint64_t, uint64_t>;  // device (as the walk writes it), inode

struct TFileKeyHash {
    size_t operator()(const TFileKey& key) const {
        return static_cast<size_t>((key.first * 0x9E3779B97F4A7C15ull) ^ key.second);
    }
};

// Who counts the allocation of each hard-linked file now: the name of it
// that remains and is counted.
void CountLinkedNames(const TNTFS_FILES& store, TCountedInodes& counted,
                      std::unordered_map<TFileKey, PMFT_RECORD, TFileKeyHash>& counting) {
    for (PMFT_RECORD rec : store.FFileList) {
        if (!rec || rec->Deleted || rec->DoNotCountFlag) continue;
        const auto linked = store.FLinkedFiles.find(rec->RecNo);
        if (linked == store.FLinkedFiles.end()) continue;
        const TFileKey key{DeviceId(major(linked->second.device), minor(linked->second.device)),
                           linked->second.inode};
        counted.FirstName(key.first, key.second);
        counting.emplace(key, rec);
    }
}

PMFT_RECORD ChildNamed(PMFT_RECORD folder, std::u16string_view name) {
    for (PMFT_RECORD child : folder->Children())
        if (!child->Deleted && child->Name() == name) return child;
    return nullptr;
}

// The walk of new names: AddEntries makes their records, new folders are
// walked whole on this thread.
class TNameRefresh {
  public:
    explicit TNameRefresh(TNTFS_FILES& store) : FStore(store) {
        FState.nextRecNo = store.FNextWalkRecNo;
        // No progress: reading names again is no scan (the thread id of
        // no thread keeps every walk here from reporting).
        FState.scanThread = std::thread::id();
    }
    ~TNameRefresh() {
        FStore.FNextWalkRecNo = FState.nextRecNo;
        for (auto& [folder, fd] : FFolders)
            if (fd >= 0) ::close(fd);
    }

    void Refresh(const TNTFS_FILES::TNameInFolder& item) {
        if (!item.folder || item.folder->Deleted || !item.folder->IsFolder()) return;
        const int fd = FolderFd(item.folder);
        TEntry entry;
        entry.name = item.name;
        const bool exists = fd >= 0 && StatEntry(fd, entry);
        PMFT_RECORD old = Child(item.folder, BytesToUtf16(item.name));
        if (const auto added = FAdded.find({item.folder, item.name}); added != FAdded.end())
            old = added->second;
        if (old && exists && old->IsFolder() == entry.folder) {
            if (!entry.folder) {
                TakeEntry(*old, entry);
                CountOnce(old, entry);
            }
            ++FCounts.updated;
            return;
        }
        if (old) {
            FRemoved.push_back(old);
            FAdded.erase({item.folder, item.name});
        }
        if (exists) {
            // A further name of a file, or a folder that may hold some.
            if (entry.folder || entry.links > 1) KnowLinkedNames();
            Add(item.folder, fd, std::move(entry));
        }
    }

    TNTFS_FILES::TRefreshCounts Finish() {
        // Folders of new names that could not be read mark what holds them,
        // as a scan's do.
        FStore.FUnreadFolders.insert(FStore.FUnreadFolders.end(), FState.unread.begin(),
                                     FState.unread.end());
        FCounts.removed = FRemoved.empty() ? 0 : FStore.RemoveRecords(FRemoved);
        if (FRemoved.empty()) {
            const TNTFS_FILES::TTotalsRun last = FStore.LastTotals();
            FStore.CalculateDirSizes(true, last.wascsvfile, last.csvHasFiles, last.foldersOnly,
                                     last.ignoreFilter);
            if (!FState.unread.empty()) FStore.RemarkUnreadFolders();
        }
        return FCounts;
    }

  private:
    // Which names of hard-linked files count: asked only when a name with
    // several links comes (most changes have none, and a million records
    // take a while to look through).
    void KnowLinkedNames() {
        if (FLinkedNamesKnown) return;
        FLinkedNamesKnown = true;
        CountLinkedNames(FStore, FState.countedInodes, FCounting);
    }

    // A file with several names has its allocation counted by one of them:
    // a name that gained a second name since the scan joins the names
    // known, and only the name that counts keeps counting.
    void CountOnce(PMFT_RECORD rec, const TEntry& e) {
        if (e.links < 2) return;  // names that went hand over when removed
        KnowLinkedNames();
        FStore.FLinkedFiles[rec->RecNo] = {
            makedev(static_cast<uint32_t>(e.device >> 32), static_cast<uint32_t>(e.device)),
            e.inode, e.links};
        const auto [counting, first] = FCounting.try_emplace({e.device, e.inode}, rec);
        if (first) FState.countedInodes.FirstName(e.device, e.inode);
        rec->DoNotCountFlag = counting->second != rec;
    }

    // A new name of a file that had one name at the scan: that name is
    // recorded without its inode, and it counts the allocation already. It
    // is found among the files of the same size and time (names of one
    // file share them), asked for its inode, and keeps counting.
    void CountedElsewhere(PMFT_RECORD added, const TEntry& e) {
        const TFileKey key{e.device, e.inode};
        if (const auto counting = FCounting.find(key); counting != FCounting.end()) {
            added->DoNotCountFlag = counting->second != added;
            return;
        }
        for (PMFT_RECORD rec : FStore.FFileList) {
            if (!rec || rec == added || rec->Deleted || rec->IsFolder() || rec->DoNotCountFlag ||
                rec->FileSize != e.size || rec->ModifiedDate != e.modified ||
                FStore.FLinkedFiles.count(rec->RecNo))
                continue;
            struct stat info {};
            const std::string path = Utf16ToBytes(FStore.GetRecordPath(rec));
            if (::lstat(path.c_str(), &info) != 0 || info.st_ino != e.inode ||
                DeviceId(major(info.st_dev), minor(info.st_dev)) != e.device)
                continue;
            FStore.FLinkedFiles[rec->RecNo] = {info.st_dev, e.inode, e.links};
            FCounting[key] = rec;
            added->DoNotCountFlag = true;
            return;
        }
        FCounting[key] = added;
    }

    // The record of a name in a folder: looked up in an index of the
    // folder's names when it holds many (thousands of names changed in one
    // folder would otherwise compare every name with every child).
    PMFT_RECORD Child(PMFT_RECORD folder, std::u16string_view name) {
        if (folder->Children().size() < kIndexedChildren) return ChildNamed(folder, name);
        auto [index, fresh] = FChildIndex.try_emplace(folder);
        if (fresh)
            for (PMFT_RECORD child : folder->Children())
                if (!child->Deleted) index->second.emplace(child->Name(), child);
        const auto found = index->second.find(name);
        return found == index->second.end() ? nullptr : found->second;
    }

    int FolderFd(PMFT_RECORD folder) {
        const auto open = FFolders.find(folder);
        if (open != FFolders.end()) return open->second;
        const std::string path = Utf16ToBytes(FStore.GetRecordPath(folder));
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        FFolders[folder] = fd;
        return fd;
    }

    void Add(PMFT_RECORD folder, int fd, TEntry entry) {
        struct stat info {};
        ::fstat(fd, &info);
        const uint64_t device = DeviceId(major(info.st_dev), minor(info.st_dev));
        const size_t before = FStore.FFileList.size();
        const TEntry link = entry;  // what AddEntries moves away
        std::vector<TEntry> entries;
        entries.push_back(std::move(entry));
        TSubtreeWalk walk(FStore, FState);
        const std::string name = entries.front().name;
        std::vector<TSubtreeWalk::TSubfolder> subfolders = walk.Add(folder, entries, device);
        if (FStore.FFileList.size() > before) {
            PMFT_RECORD rec = FStore.FFileList[before];
            FAdded[{folder, name}] = rec;
            if (link.links > 1 && !rec->DoNotCountFlag) CountedElsewhere(rec, link);
        }
        for (const TSubtreeWalk::TSubfolder& sub : subfolders) {
            const int childFd =
                ::openat(fd, sub.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                FState.NoteUnread(sub.rec, errno);
                continue;
            }
            TSubtreeWalk(FStore, FState).Run(sub.rec, childFd, sub.device, 0);
        }
        FCounts.added += int64_t(FStore.FFileList.size() - before);
    }

    struct TKeyHash {
        size_t operator()(const std::pair<PMFT_RECORD, std::string>& key) const {
            return std::hash<std::string>()(key.second) ^ std::hash<const void*>()(key.first);
        }
    };

    TNTFS_FILES& FStore;
    TWalkState FState;
    static constexpr size_t kIndexedChildren = 32;
    std::unordered_map<PMFT_RECORD, int> FFolders;
    std::unordered_map<PMFT_RECORD, std::unordered_map<std::u16string_view, PMFT_RECORD>>
        FChildIndex;
    std::unordered_map<std::pair<PMFT_RECORD, std::string>, PMFT_RECORD, TKeyHash> FAdded;
    std::vector<PMFT_RECORD> FRemoved;
    std::unordered_map<TFileKey, PMFT_RECORD, TFileKeyHash> FCounting;
    bool FLinkedNamesKnown = false;
    TNTFS_FILES::TRefreshCounts FCounts;
};

}  // namespace

TNTFS_FILES::TRefreshCounts TNTFS_FILES::RefreshNames(const std::vector<TNameInFolder>& names,
                                                      bool childrenLaidOut) {
    // Children as they are, to find each name's record; new records join
    // the lists when the totals are calculated.
    if (!childrenLaidOut) LayOutAllChildren();
    // No workers: the GUI waits for this as a whole, and it is small.
    const int32_t workers = FMaxWalkWorkers;
    FMaxWalkWorkers = 0;
    TNameRefresh refresh(*this);
    for (const TNameInFolder& item : names)
        refresh.Refresh(item);
    FMaxWalkWorkers = workers;
    return refresh.Finish();
}

std::vector<TNTFS_FILES::TNameInFolder> TNTFS_FILES::NamesOfFolder(PMFT_RECORD folder) {
    std::vector<TNameInFolder> names;
    std::unordered_set<std::string> seen;
    for (PMFT_RECORD child : folder->Children())
        if (!child->Deleted && seen.insert(Utf16ToBytes(child->Name())).second)
            names.push_back({folder, Utf16ToBytes(child->Name())});
    const std::string path = Utf16ToBytes(GetRecordPath(folder));
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* d = ::readdir(dir))
            if (!IsDotOrDotDot(d->d_name) && seen.insert(d->d_name).second)
                names.push_back({folder, d->d_name});
        ::closedir(dir);
    }
    return names;
}

}  // namespace plenova
