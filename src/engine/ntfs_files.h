// The record store of one scan source: it owns one TMFT_RECORD per file or
// folder, the lists and indexes that find them by number, the tree they form
// through ParentMFTRec, and the state of the source being read. It is also
// the entry point of the scanners that fill it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/date_time.h"
#include "engine/device/portable_device.h"
#include "engine/disk_size_info.h"
#include "engine/mft_record.h"
#include "engine/record_arena.h"
#include "engine/unread_folders.h"
#include "engine/volume_data.h"

namespace plenova {

// Progress of a scan: store index, percent, files and folders so far (for an
// MFT dump: bytes written and bytes in total).
using TNFTS_OnProgress =
    std::function<void(int32_t index, int32_t percentcomplete, int64_t numfiles, int64_t numdirs)>;

// What a store reads.
enum class TSourceKind {
    Volume,    // an NTFS block device or image file, read through its MFT
    DumpFile,  // an MFT dump file
    Slow,      // a folder walk, a portable device, a CSV/TSV result file or a JSON export
    Subtree,   // a folder of another, already scanned store
};

// An extension record whose base record comes later in the table, kept raw
// (after fixups) until the pass has seen every base record.
struct TDeferredMFTRecord {
    uint64_t RecNo = 0;
    std::vector<uint8_t> Raw;
};

// One additional name of a decoded file: the key (parent number in
// hexadecimal and the folded name) and the record that carries it.
struct THardLink {
    std::u16string Key;
    std::unique_ptr<TMFT_DECODED_RECORD> Record;
};
using THardLinkList = std::vector<THardLink>;

// A file's inode as its source reported it, for files with several names.
struct TLinkedFile {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t links = 0;  // 0 when the source did not say how many
};

inline constexpr size_t kMaxErrorMessageUnits = 255;
inline constexpr uint64_t kRootRecNo = 5;

class TSlowScanThread;
class TWalkExclude;
struct TWalkState;

class TNTFS_FILES {
  public:
    // Runs Initialize. A Volume or DumpFile source is opened here; a Slow or
    // Subtree source opens nothing until ProcessMFTRecords. subtreeSource is
    // the folder record (in another store) a Subtree store copies.
    TNTFS_FILES(TSourceKind kind, std::u16string source, PMFT_RECORD subtreeSource = nullptr);
    virtual ~TNTFS_FILES();

    TNTFS_FILES(const TNTFS_FILES&) = delete;
    TNTFS_FILES& operator=(const TNTFS_FILES&) = delete;

    // Fills the store from its source. Source failures do not throw: they
    // leave WasError and ErrorMEssage. MFTRoot is the first record afterwards.
    // The exclude filter reaches only the folder and device walks, which
    // leave out what it matches as they go (an include filter is applied to
    // the finished store, filter/filter_results.h).
    void ProcessMFTRecords(const TWalkExclude* exclude = nullptr);
    void CancelProcess() { FCancelled.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return FCancelled.load(std::memory_order_relaxed); }

    // Rebuilds every Children list and sums counts and sizes into each folder.
    void CalculateDirSizes(bool reset, bool wascsvfile, bool CSVHasFilesFlag,
                           bool foldersonlyfilter, bool ignorefilter);

    // Items that are gone from the disk leave the result: each record and
    // everything below it (filtered records included) is marked Deleted,
    // then the totals are calculated again as the last time, so every
    // folder above loses exactly what it counted of them. Returns the
    // records marked. A removed name of a hard-linked file that counted its
    // allocation hands the counting to a name of it that remains.
    int64_t RemoveRecords(const std::vector<PMFT_RECORD>& records);
    // A folder walk's store after a scan: each name in its folder is read
    // again as it is now on the disk, by the walk's own code. A name that
    // exists gets its record updated (a file) or added (a new folder walked
    // whole); a name that no longer exists leaves, with everything below
    // it; a name that changed between file and folder is replaced. Then the
    // totals are calculated again as the last time. Returns how many
    // records were added, updated and removed.
    struct TNameInFolder {
        PMFT_RECORD folder;
        std::string name;  // bytes
    };
    struct TRefreshCounts {
        int64_t added = 0, updated = 0, removed = 0;
    };
    // childrenLaidOut: every record's children are laid out as they are
    // (LayOutAllChildren ran since the last change), so it need not again.
    TRefreshCounts RefreshNames(const std::vector<TNameInFolder>& names,
                                bool childrenLaidOut = false);
    // Every name a folder holds now or held before, for RefreshNames: what
    // a folder whose changes were lost is compared by. The children must be
    // laid out (LayOutAllChildren).
    std::vector<TNameInFolder> NamesOfFolder(PMFT_RECORD folder);
    // The record number the next added record gets (a walk's counter).
    uint64_t FNextWalkRecNo = 24;
    // The arguments of the last CalculateDirSizes, which RemoveRecords repeats.
    struct TTotalsRun {
        bool wascsvfile = false, csvHasFiles = true, foldersOnly = false, ignoreFilter = false;
    };
    const TTotalsRun& LastTotals() const { return FLastTotals; }

    TMFT_DECODED_RECORD* GetMFTRecord() { return &FMFT; }

    // Record numbers that may stand without a parent: the root and user files.
    static bool ValidMFTRecNo(uint64_t recno) { return recno >= 24 || recno == kRootRecNo; }

    // Index in FDirList / FFileList of the record indexed under recno, or -1.
    int32_t SearchDirRec(uint64_t recno) const;
    int32_t SearchFileRec(uint64_t recno) const;

    // Appends rec to FFileList; indexes it under its number when it is a base
    // record and the number is free. True when it was indexed.
    bool AddToFileList(PMFT_RECORD rec);
    // Appends a folder to FDirList, indexing it when its number is free,
    // and gives it a folder part if it has none.
    void AddToDirList(PMFT_RECORD rec);

    // A zeroed record owned by the store (valid until ClearRecords), not yet
    // listed anywhere.
    PMFT_RECORD NewRecord() { return FRecordArena.NewRecord(); }
    // Gives rec a copy of name, owned by the store.
    void SetRecordName(PMFT_RECORD rec, std::u16string_view name) {
        SetRecordName(rec, name, FNameArena);
    }
    // The same in another arena (a walking thread's, adopted later).
    static void SetRecordName(PMFT_RECORD rec, std::u16string_view name, TNameArena& arena);
    // Takes over the records and names a walking thread made in arenas of
    // its own.
    void AdoptArenas(TRecordArena&& records, TNameArena&& names) {
        FRecordArena.Adopt(std::move(records));
        FNameArena.Adopt(std::move(names));
    }

    // Full path of a record: the names from the top down, joined with the
    // store's separator. omitOwnName leaves the record's own name out (the
    // result then ends with a separator); slashForFolder ends a folder's path
    // with a separator. A drive root "C:" reads "C:\".
    std::u16string GetRecordPath(const TMFT_RECORD* rec, bool omitOwnName = false,
                                 bool slashForFolder = false) const;
    // The same into a caller's buffer (replacing its content), for hot loops.
    void GetRecordPath(const TMFT_RECORD* rec, std::u16string& out, bool omitOwnName,
                       bool slashForFolder) const;

    // --- MFT records (engine/mft/) ---

    // Decodes one raw FILE record (BytesPerFileRecordSegment bytes, fixed up
    // in place) into target; additional names go to links. False for a bad
    // signature, a record not in use, a deferred extension record or a record
    // whose bytes are inconsistent. keepRuns stores the run lists; reprocess
    // marks the second decoding of a deferred record.
    bool DecodeMFTRecord(uint8_t* raw, TMFT_DECODED_RECORD& target, uint64_t recNo,
                         THardLinkList& links, bool keepRuns, bool reprocess);
    // Merges a decoded record into the store. True when the store now holds a
    // copy of it; false when it was merged into an existing record or rejected.
    bool StoreMFTRecord(TMFT_DECODED_RECORD& rec, bool copyFlag);
    // Decodes and stores one record and its additional names.
    void DecodeAndStore(uint8_t* raw, uint64_t recNo, bool reprocess, TMFT_DECODED_RECORD& scratch,
                        THardLinkList& links);
    // Removes every record whose parent chain does not reach the root.
    void RemoveOrphans();

    // --- NTFS volumes (engine/mft/volume_open.cpp) ---

    // Where a record of the table (GetMFTRecordPos) or a cluster of a file
    // (GetClusterPos) lies on the volume, and how many records or clusters
    // follow it contiguously. nullopt when it lies in no run. The "2" forms
    // locate through FMFTExtents, which Linux cannot fill.
    struct TLocation {
        int64_t position;
        uint64_t count;
    };
    std::optional<TLocation> GetMFTRecordPos(const TMFT_DECODED_RECORD& rec, uint64_t n) const;
    std::optional<TLocation> GetMFTRecordPos2(uint64_t n) const;
    std::optional<TLocation> GetClusterPos(const TMFT_DECODED_RECORD& rec, uint64_t k) const;
    std::optional<TLocation> GetClusterPos2(uint64_t k) const;
    // The file system's own record query; Linux has none, so it always fails
    // and leaves the buffer zeroed.
    bool ReadMFTRecord(uint64_t n, uint8_t* buffer, size_t size);
    // Reads up to max bytes of a small non-resident file through its runs,
    // in units of the record size; returns the bytes read.
    size_t LoadFileDirect(const TMFT_DECODED_RECORD& rec, uint8_t* dest, size_t max);
    // Fills FMFTExtents where the platform can report the extents of $MFT.
    void GetMFTExtents();
    // Reads from the open volume; what the volume does not deliver reads as
    // zeros. Returns the bytes the volume delivered.
    size_t ReadVolume(int64_t position, uint8_t* buffer, size_t size) const;

    // --- MFT dump (engine/mft/mft_dump.cpp) ---

    // Copies the content of the file described by mft (the table itself) from
    // the volume into the file descriptor, then the "VOLDATA2" trailer.
    // Throws on a read or write failure.
    void SaveFileToStream(const TMFT_DECODED_RECORD& mft, int dest, bool UseMFTExtents);

    // Releases what a record owns (name, children, duplicate group); the
    // record's own memory belongs to the arena.
    static void FreeMFTRecord(PMFT_RECORD rec);
    // Frees a listed record and clears its FFileList slot and, for a folder,
    // its FDirList slot.
    void RemoveRecordAt(size_t fileListIndex);

    void ClearRecords();
    void FreeFreemeList();
    void InitializeDirList() { ClearRecords(); }

    // WasError := true and ErrorMEssage := message cut to 255 units.
    void SetError(std::u16string_view message);
    void SetError(std::string_view utf8Message);

    // Lays every listed record (or every folder) out as a child of its
    // parent, filtered and deleted ones included, for walks in tree order.
    // Children lists are stale afterwards until the next CalculateDirSizes.
    void LayOutAllChildren(bool foldersOnly = false);

    // Bytes held by the record and name arenas.
    size_t ArenaBytes() const {
        return FRecordArena.ReservedBytes() + FNameArena.ReservedBytes() +
               FFolderParts.ReservedBytes();
    }

    // --- source ---
    TSourceKind FSourceKind;
    std::u16string FSource;
    char16_t FPathSeparator = u'/';
    uint32_t FBytesPerCluster = 4096;
    bool FSlowMode = false;
    // Files are indexed by number (SearchFileRec) where the source links
    // records by number: a master file table. Other sources name their
    // parents as they go, and the index would only cost 4 bytes a record.
    bool FIndexFilesByNumber = true;
    PMFT_RECORD FMFTSource = nullptr;
    int FMFTFile = -1;           // open MFT dump file
    uint64_t FDumpFileSize = 0;  // its size, taken when it is opened
    int FVolumeHandle = -1;      // open volume
    char16_t FDriveLetter = u'C';
    // The name the root folder record takes instead of ".": the drive letter
    // and ":" for dumps, the mount point or the device name and ":" for volumes.
    std::u16string FRootName = u"C:";
    TNTFS_VOLUME_DATA_BUFFER FVolData{};
    TMFT_DECODED_RECORD FMFT;
    TMFT_DECODED_RECORD FMFT_UPCASE;
    bool FUseReadMFTFunction = false;
    bool FVOLDATAFLAG = false;
    char16_t FVOLDATADRIVELETTER = 0;
    bool FMFTExtentsAvailable = false;
    std::vector<TMFT_EXTENTS> FMFTExtents;
    // Portable-device source: the manager of the run, the opened device.
    std::shared_ptr<TPortableDeviceManager> FMTPDevMan;
    std::unique_ptr<TPortableDevice> FMTPDevice;
    std::u16string FMTPDeviceID;
    std::u16string FMTPDeviceRootFolder;
    std::u16string FMTPDeviceRootFolderID;
    std::u16string FMTPFriendlyName;

    // --- folder walk (engine/walk/) ---
    std::vector<std::unique_ptr<TSlowScanThread>> SlowScanThreads;
    std::mutex SlowScanCrit;
    // List every folder with readdir and lstat on full paths (the simple
    // method) instead of descriptors and bulk reads.
    bool FForceSimpleListing = false;
    // Worker threads a walk may run besides its own; -1 = processors - 1.
    int32_t FMaxWalkWorkers = -1;
    // Folders the last walk could not read (permission denied, vanished).
    int64_t FUnreadableFolders = 0;
    // Every folder the last scan has not the entries of, with why (those
    // above, and those a cancelled scan never listed), in the order met.
    std::vector<TUnreadFolder> FUnreadFolders;
    // After records came and went: unread folders that are gone leave the
    // list and the count, and the marks are set again from what is left (a
    // folder above one that went may be complete now). Defined with the
    // marks (engine/unread_folders.cpp).
    void RemarkUnreadFolders();
    // Rows of a result file left out because they have no place in the
    // tree (no path, or a file outside every folder).
    int64_t FSkippedRows = 0;
    // Records of a master file table left out because no chain of folders
    // leads from them to the root (their folder was deleted or damaged).
    int64_t FOrphanRecords = 0;
    // MFT: records in use that could not be decoded (marked bad, or torn by
    // an unfinished write), left out.
    int64_t FDamagedRecords = 0;
    // Files with several names, by record number: what the source said of
    // their inode, so that an export can tell other tools which names share
    // one. Filled by the walk and the JSON import; only such files are kept.
    std::unordered_map<uint64_t, TLinkedFile> FLinkedFiles;

    // --- MFT merging ---
    // A stored record later records of the table may merge into, with the
    // parent number of its name (stored records keep only the parent).
    struct TMergeCandidate {
        PMFT_RECORD record;
        uint64_t parentRec;
    };
    std::unordered_map<uint64_t, TMergeCandidate> FExFileList;
    // Which merge keys below the table's size FExFileList holds: most files
    // are in no merge list, and a bit answers that faster than the map.
    std::vector<bool> FExFileListKeys;
    std::unordered_map<uint64_t, PMFT_RECORD> FIndexFileList;
    std::unordered_map<uint64_t, std::vector<PMFT_RECORD>> FBaseFileList;
    std::vector<TDeferredMFTRecord> FOOSFileList;
    std::vector<std::unique_ptr<TMFT_RECORD>> FFreemeList;

    // --- records ---
    PMFT_RECORD MFTRoot = nullptr;
    std::vector<PMFT_RECORD> FDirList;    // every folder, insertion order, may hold nil
    std::vector<PMFT_RECORD> FFileList;   // every record, insertion order, may hold nil
    std::vector<int32_t> FFileListIndex;  // by number: 1 + index in FFileList, 0 = none
    std::vector<int32_t> FDirListIndex;   // by number: 1 + index in FDirList, 0 = none

    // --- scan state and results ---
    uint8_t DuplicatesLocatedMethod = 0;
    int32_t index = 0;
    TDateTime Fgmttimeoffset = 0;
    // Written by the pass, read by whoever shows the progress meanwhile.
    std::atomic<int32_t> NumMFTRecords{0};
    TNFTS_OnProgress OnProgress;
    bool WasError = false;
    std::u16string ErrorMEssage;
    bool WasCSVFile = false;
    bool WasNcduFile = false;  // read from a JSON export of ncdu or gdu
    bool CSVHasFilesFlag = true;
    TDiskSizeInfo CSVDinfo;
    bool FShowMaxModifiedDate = false;

  private:
    void HandOverLinkCounting(const std::vector<PMFT_RECORD>& removedCounting);
    friend class TNTFS_ProcessThread;

    void Initialize(std::u16string source, bool slowMode, PMFT_RECORD subtreeSource);
    void QuerySourceCapacity();
    void CloseSource();
    void DoLoadFromMFTSource();
    void CopyChildrenFromMFTSource(PMFT_RECORD newParent, PMFT_RECORD sourceFolder);
    void BuildChildLists(bool honourFilter);
    void PropagateSubtreeTotals(bool honourFilter);
    std::vector<PMFT_RECORD> FoldersInWalkOrder();
    TTotalsRun FLastTotals;
    void PropagateInFolderOrder(const std::vector<PMFT_RECORD>& folders, bool seedSizes);
    void PropagateLatestDates(const std::vector<PMFT_RECORD>& folders, bool honourFilter);
    static void CarryLatestDatesUp(const std::vector<PMFT_RECORD>& folders,
                                   std::vector<TDateTime>& latest);
    void LayOutChildLists(const std::vector<PMFT_RECORD>& records,
                          bool (*counts)(const TMFT_RECORD&));
    void OpenDumpFile();
    // Reads the result file FSource into the store (engine/csv_import.cpp).
    // False with errorLine set when a row's date is impossible; false with
    // errorLine 0 when the file holds no folder. Throws when the file cannot
    // be read.
    bool ImportResultFile(bool& hasFiles, int64_t& errorLine);
    void ImportCSVSource();
    // Reads the JSON export FSource into the store (engine/ncdu_import.cpp).
    // Throws with the byte offset when the file is not a valid export.
    void ImportNcduFile();
    void DoSlowMode(const TWalkExclude* exclude);
    // Finds the device named by the path's first component and leaves it
    // open in FMTPDevice; parentId := the object of the path's last folder
    // (empty when a folder is not found on the device). False when no
    // connected device has that name (engine/walk/device_walk.cpp).
    bool GetMTPIDFromFriendlyName(std::u16string_view path, std::u16string& deviceId,
                                  std::u16string& parentId);
    // Walks the device folder named by the store's source into records
    // below root; false when the source names no portable device.
    bool ScanDeviceSource(PMFT_RECORD root, TWalkState& state);
    void OpenVolume();
    void CountFreeClusters();
    // Locates, reads and decodes one record of the table, keeping its runs.
    bool ReadTableRecord(uint64_t number, TMFT_DECODED_RECORD& into);
    bool ReadChunk(uint64_t r, uint8_t* buffer, size_t& count);
    void RunMFTPass();
    void ProcessOOSList();
    PMFT_RECORD FindBaseRecord(uint64_t baseNumber) const;
    PMFT_RECORD StoreCopy(const TMFT_DECODED_RECORD& rec);
    PMFT_RECORD AddPlaceholderFolder(uint64_t recno);
    void DecodeDataRuns(const uint8_t* raw, size_t pos, TMFT_DECODED_RECORD& rec, bool keepRuns);
    void DecodeAttributeList(const uint8_t* raw, size_t start, size_t length,
                             TMFT_DECODED_RECORD& rec);
    void DecodeFileName(const uint8_t* raw, size_t value, TMFT_DECODED_RECORD& target,
                        THardLinkList& links);
    void DecodeData(const uint8_t* raw, size_t pos, TMFT_DECODED_RECORD& target,
                    THardLinkList& links, bool keepRuns, bool& sizesSeen);
    void ExchangeExtensionClusters(TMFT_DECODED_RECORD& target, bool reprocess, bool sizesSeen);
    bool StoreFolder(TMFT_DECODED_RECORD& x);
    bool StoreFile(TMFT_DECODED_RECORD& x, bool copyFlag);
    void LinkToParent(PMFT_RECORD target, uint64_t parentRec);

    std::atomic<bool> FCancelled{false};
    TRecordArena FRecordArena;
    TNameArena FNameArena;
    TFolderPartArena FFolderParts;
    // Highest record number + 1 a placeholder folder may take during an MFT
    // pass: a parent beyond the table can never be filled in.
    uint64_t FPlaceholderLimit = UINT64_MAX;
    // Numbers at or beyond are listed but never indexed: an MFT store knows
    // how many records its table can hold, a result file how many rows it
    // can have, so no input makes the index arrays outgrow the source.
    uint64_t FRecNoIndexLimit = uint64_t{1} << 32;
    uint64_t IndexLimit() const { return FRecNoIndexLimit; }
    // The folder found by the last parent lookup of the pass.
    uint64_t FLastParentRec = 0;
    PMFT_RECORD FLastParent = nullptr;
    std::vector<PMFT_RECORD> FChildSlots;  // storage of every record's Children
};

using TNTFS_FILES_ARRAY = std::vector<std::unique_ptr<TNTFS_FILES>>;

}  // namespace plenova
