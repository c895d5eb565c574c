/*
 * Keeps the records of one scan source in insertion-ordered lists, with index arrays that map a
 * record number to a list position. The constructor settles the path style and opens a dump file
 * or volume; ProcessMFTRecords then empties the store and hands over to the one reader that fits
 * the source. Readers add records through AddToFileList and AddToDirList, and paths are rebuilt on
 * demand by climbing ParentMFTRec. Records, names and folder parts live in arenas, so pointers to
 * them hold only until ClearRecords. Failures of the text imports end up in WasError and
 * ErrorMEssage instead of leaving as exceptions.
 */
#include "engine/ntfs_files.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include "engine/diagnostic_log.h"
#include "engine/failure_text.h"
#include "engine/file_name_encoding.h"
#include "engine/ncdu_format.h"
#include "engine/result_file_format.h"
#include "engine/walk/folder_walk.h"

namespace plenova {

namespace {

// Index arrays grow past the highest number by this many entries at a time.
constexpr uint64_t kIndexGrowth = 10000;
// Record numbers the index arrays cover; NTFS numbers records with 32 bits.
// A number beyond is listed but never indexed, so no input can make the
// index arrays grow without bound.
constexpr uint64_t kIndexableRecNoLimit = uint64_t{1} << 32;

// Only the last four units count, compared without regard to ASCII case, so "list.Csv" matches;
// the content is not looked at.
bool IsResultFile(std::u16string_view source) {
    if (source.size() < 4) return false;
    std::u16string extension(source.substr(source.size() - 4));
    for (auto& c : extension)
        if (c >= u'a' && c <= u'z') c -= 32;
    return extension == u".CSV" || extension == u".TSV";
}

// Entries hold position + 1, so an empty entry (0) comes out as -1, the same answer as for a
// number beyond the array.
int32_t LookUp(const std::vector<int32_t>& index, uint64_t recno) {
    if (recno >= index.size()) return -1;
    return index[recno] - 1;
}

// Stores position + 1 under recno when that entry is free; true when stored.
// Positions past what the index holds (2^31 - 1) stay listed, never indexed.
bool IndexUnder(std::vector<int32_t>& index, uint64_t recno, size_t listCount, uint64_t limit) {
    // listCount is the list's size after the append, which is already position + 1. The third
    // record, numbered 24, arrives with listCount 3: an empty index grows to 10024 entries, entry
    // 24 becomes 3, and LookUp returns 2.
    if (recno >= limit || listCount > static_cast<size_t>(INT32_MAX)) return false;
    if (index.size() < recno + 1) index.resize(recno + kIndexGrowth, 0);
    // The first record to claim a number keeps it; a later duplicate stays in its list but cannot
    // be found by number.
    if (index[recno] != 0) return false;
    index[recno] = static_cast<int32_t>(listCount);
    return true;
}

}  // namespace

// The subtree record is dropped for every kind but Subtree, because a non-null FMFTSource is what
// makes ProcessMFTRecords copy from another store.
TNTFS_FILES::TNTFS_FILES(TSourceKind kind, std::u16string source, PMFT_RECORD subtreeSource)
    : FSourceKind(kind),
      FIndexFilesByNumber(kind == TSourceKind::Volume || kind == TSourceKind::DumpFile) {
    Initialize(std::move(source), kind == TSourceKind::Slow,
               kind == TSourceKind::Subtree ? subtreeSource : nullptr);
}

void TNTFS_FILES::Initialize(std::u16string source, bool slowMode, PMFT_RECORD subtreeSource) {
    WriteLogLine("Scanner Initialize");
    FSlowMode = slowMode;
    FMFTSource = subtreeSource;
    // From here on the path must be read from FSource, as the parameter has been moved from.
    FSource = std::move(source);
    // Linux paths use "/". Dump files and unmounted volumes hold NTFS names
    // and use "\"; a subtree keeps the style of the path it copies.
    const bool slashPath = !FSource.empty() && FSource.front() == u'/';
    switch (FSourceKind) {
        case TSourceKind::Slow:
            FPathSeparator = u'/';
            break;
        case TSourceKind::Subtree:
            FPathSeparator = slashPath ? u'/' : u'\\';
            break;
        case TSourceKind::Volume:
        case TSourceKind::DumpFile:
            FPathSeparator = u'\\';
            break;
    }
    QuerySourceCapacity();
    if (FSourceKind == TSourceKind::DumpFile) OpenDumpFile();
    if (FSourceKind == TSourceKind::Volume) OpenVolume();
}

void TNTFS_FILES::QuerySourceCapacity() {
    struct statvfs info {};
    // On failure, or for a size that 32 bits cannot hold, FBytesPerCluster keeps the value it had
    // (4096 by default).
    if (!FSource.empty() && ::statvfs(Utf16ToBytes(FSource).c_str(), &info) == 0 &&
        info.f_frsize > 0 && info.f_frsize <= UINT32_MAX)
        FBytesPerCluster = static_cast<uint32_t>(info.f_frsize);
}

// The order matters: the cancel flag is raised before the workers are joined, so those that poll
// it can stop early, and the records go only once no worker can still touch them.
TNTFS_FILES::~TNTFS_FILES() {
    CancelProcess();
    SlowScanThreads.clear();  // each worker is joined as it is released
    ClearRecords();
    FMFT.Reset();
    FMFT_UPCASE.Reset();
    CloseSource();
}

// Resetting the descriptor to -1 keeps a repeated call from closing a number the system may have
// given out again.
void TNTFS_FILES::CloseSource() {
    if (FMFTFile >= 0) {
        ::close(FMFTFile);
        FMFTFile = -1;
    } else if (FVolumeHandle >= 0) {
        ::close(FVolumeHandle);
        FVolumeHandle = -1;
    }
}

void TNTFS_FILES::ProcessMFTRecords(const TWalkExclude* exclude) {
    WriteLogLine("ProcessMFTRecordStart - InitializeDirList");
    InitializeDirList();
    WasError = false;
    ErrorMEssage.clear();
    CSVHasFilesFlag = true;
    WasCSVFile = false;
    WasNcduFile = false;
    FSkippedRows = 0;
    FOrphanRecords = 0;
    FDamagedRecords = 0;
    // ClearRecords does not touch this table, and its keys are record numbers of the previous run,
    // so it is emptied here.
    FLinkedFiles.clear();
    // The order of the tests decides the reader: a subtree copy first, then for slow sources the
    // file extension, then the JSON check, and a folder or device walk when nothing else fits.
    if (FMFTSource) {
        DoLoadFromMFTSource();
    } else if (FSlowMode) {
        WriteLogLine("ProcessMFTRecordStart - is FSlowMode");
        if (IsResultFile(FSource)) {
            WasCSVFile = true;
            ImportCSVSource();
        } else if (IsNcduExportSource(Utf16ToBytes(FSource))) {
            WriteLogLine("ProcessMFTRecordStart - ImportNcduFile");
            try {
                ImportNcduFile();
            } catch (const std::exception& e) {
                SetError(std::string_view(FailureText(e, "read " + Utf16ToBytes(FSource))));
            }
        } else {
            WriteLogLine("ProcessMFTRecordStart - DoSlowMode");
            FUnreadableFolders = 0;
            FUnreadFolders.clear();
            DoSlowMode(exclude);
        }
    } else {
        RunMFTPass();
    }
    // Also reached after a failed import, so MFTRoot can be set while WasError is true; it is null
    // only when nothing was listed or the first slot is empty.
    MFTRoot = FFileList.empty() ? nullptr : FFileList.front();
}

// A failure arrives in two ways, as a false return with a line number or as an exception, and both
// become the store's error. Skipped rows are only logged and do not count as an error.
void TNTFS_FILES::ImportCSVSource() {
    WriteLogLine("ProcessMFTRecordStart - ImportResultFile");
    int64_t errorLine = 0;
    try {
        if (!ImportResultFile(CSVHasFilesFlag, errorLine))
            SetError("Failed to import CSV file (line " + std::to_string(errorLine) + ")");
    } catch (const std::exception& e) {
        SetError(std::string_view(FailureText(e, "read " + Utf16ToBytes(FSource))));
    }
    if (FSkippedRows > 0) WriteLogLine(SkippedRowsText(FSkippedRows));
}

int32_t TNTFS_FILES::SearchDirRec(uint64_t recno) const {
    return LookUp(FDirListIndex, recno);
}

int32_t TNTFS_FILES::SearchFileRec(uint64_t recno) const {
    return LookUp(FFileListIndex, recno);
}

// The record is listed in every case; the result tells only whether SearchFileRec can find it. The
// append comes first because IndexUnder expects the size that includes the new record.
bool TNTFS_FILES::AddToFileList(PMFT_RECORD rec) {
    FFileList.push_back(rec);
    if (!FIndexFilesByNumber) return false;
    if (rec->FromExtension) {
        // Extension-derived records are listed, never indexed; the index still
        // grows to cover their number.
        if (rec->RecNo < IndexLimit() && FFileListIndex.size() < rec->RecNo + 1)
            FFileListIndex.resize(rec->RecNo + kIndexGrowth, 0);
        return false;
    }
    return IndexUnder(FFileListIndex, rec->RecNo, FFileList.size(), IndexLimit());
}

// Folders are indexed for every kind of source, unlike files. This fills FDirList only; the entry
// in FFileList comes from AddToFileList.
void TNTFS_FILES::AddToDirList(PMFT_RECORD rec) {
    if (!rec->Folder) rec->Folder = FFolderParts.New();
    FDirList.push_back(rec);
    IndexUnder(FDirListIndex, rec->RecNo, FDirList.size(), IndexLimit());
}

void TNTFS_FILES::SetRecordName(PMFT_RECORD rec, std::u16string_view name, TNameArena& arena) {
    // FilenameLen has 16 bits, so a longer name is cut to 65535 units to keep length and stored
    // text in agreement.
    if (name.size() > UINT16_MAX) name = name.substr(0, UINT16_MAX);
    rec->Filename = arena.Store(name);
    rec->FilenameLen = static_cast<uint16_t>(name.size());
}

std::u16string TNTFS_FILES::GetRecordPath(const TMFT_RECORD* rec, bool omitOwnName,
                                          bool slashForFolder) const {
    std::u16string path;
    GetRecordPath(rec, path, omitOwnName, slashForFolder);
    return path;
}

void TNTFS_FILES::GetRecordPath(const TMFT_RECORD* rec, std::u16string& out, bool omitOwnName,
                                bool slashForFolder) const {
    out.clear();
    const char16_t sep = FPathSeparator;
    auto endWithSeparator = [&] {
        // An empty path gets no separator, so omitting the own name of a record without a parent
        // yields an empty string.
        if (!out.empty() && out.back() != sep) out.push_back(sep);
    };
    auto isDriveRoot = [](const TMFT_RECORD* r) {
        return r->FilenameLen == 2 && r->Filename[1] == u':';
    };

    // Collect the chain top-down without allocating for ordinary depths.
    constexpr size_t kInlineDepth = 64;
    const TMFT_RECORD* inlineChain[kInlineDepth];
    std::vector<const TMFT_RECORD*> longChain;
    size_t depth = 0;
    for (const TMFT_RECORD* r = omitOwnName ? rec->ParentMFTRec : rec; r; r = r->ParentMFTRec) {
        if (depth < kInlineDepth) {
            inlineChain[depth] = r;
        } else {
            // The 65th link moves the 64 collected so far to the heap; from then on the vector
            // holds the whole chain.
            if (longChain.empty()) longChain.assign(inlineChain, inlineChain + kInlineDepth);
            longChain.push_back(r);
        }
        ++depth;
    }
    const TMFT_RECORD* const* chain = longChain.empty() ? inlineChain : longChain.data();

    // The chain was collected from the record upwards, so it is read backwards: a.txt, Users, C:
    // becomes "C:\Users\a.txt" with a backslash as separator.
    for (size_t i = depth; i-- > 0;) {
        const TMFT_RECORD* r = chain[i];
        // A name that already ends the path with a separator (a root such as
        // "/") is not followed by another.
        endWithSeparator();
        out.append(r->Name());
        if (i == depth - 1 && r->ParentMFTRec == nullptr && isDriveRoot(r)) out.push_back(sep);
    }
    if (omitOwnName || (slashForFolder && rec->IsFolder())) endWithSeparator();
}

void TNTFS_FILES::FreeMFTRecord(PMFT_RECORD rec) {
    rec->Filename = nullptr;
    rec->FilenameLen = 0;
    rec->ClearChildren();
    ReleaseDupFiles(rec);
}

// Slots are set to null and not erased, since erasing would shift the positions stored in the
// index arrays. The number's index entry stays, so a search may return a position whose slot is
// null.
void TNTFS_FILES::RemoveRecordAt(size_t fileListIndex) {
    PMFT_RECORD rec = FFileList[fileListIndex];
    if (!rec) return;
    if (rec->IsFolder()) {
        const int32_t dirIndex = SearchDirRec(rec->RecNo);
        // A folder whose number was already taken finds the other folder here; the comparison
        // protects that one's slot.
        if (dirIndex >= 0 && FDirList[dirIndex] == rec) FDirList[dirIndex] = nullptr;
    }
    FreeMFTRecord(rec);
    FFileList[fileListIndex] = nullptr;
}

void TNTFS_FILES::ClearRecords() {
    // The records, names and lists go with their arenas below: only the
    // duplicate groups live elsewhere, when there are any.
    if (LiveDuplicateGroups() > 0)
        for (PMFT_RECORD rec : FFileList)
            if (rec && rec->DupFiles) ReleaseDupFiles(rec);
    FreeFreemeList();
    FDirList.clear();
    FFileList.clear();
    FFileListIndex.clear();
    FDirListIndex.clear();
    FExFileList.clear();
    FExFileListKeys.clear();
    FIndexFileList.clear();
    FBaseFileList.clear();
    FOOSFileList.clear();
    FChildSlots.clear();
    // clear() alone keeps the vector's capacity, which can amount to a pointer for each child.
    FChildSlots.shrink_to_fit();
    FRecordArena.Clear();
    FNameArena.Clear();
    FFolderParts.Clear();
    MFTRoot = nullptr;
    // The remembered parent points into the record arena, so it must not outlive the arena's
    // content.
    FLastParentRec = 0;
    FLastParent = nullptr;
}

void TNTFS_FILES::FreeFreemeList() {
    FFreemeList.clear();
}

void TNTFS_FILES::SetError(std::u16string_view message) {
    WasError = true;
    // The limit counts UTF-16 units. If unit 255 of a 300-unit message is the first half of a
    // surrogate pair, 254 units are kept; a message of exactly 255 stays whole.
    size_t keep = std::min(message.size(), kMaxErrorMessageUnits);
    // Never cut a surrogate pair in half.
    if (keep < message.size() && keep > 0 && message[keep - 1] >= 0xD800 &&
        message[keep - 1] <= 0xDBFF)
        --keep;
    ErrorMEssage.assign(message.substr(0, keep));
}

// Converted before cutting, so the limit applies to UTF-16 units and not to bytes.
void TNTFS_FILES::SetError(std::string_view utf8Message) {
    SetError(BytesToUtf16(utf8Message));
}

}  // namespace plenova
