// One scanned file or folder, and the small types that travel with it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/date_time.h"

namespace plenova {

struct TMFT_RECORD;
using PMFT_RECORD = TMFT_RECORD*;

// One decoded data run: the first run of a list carries its starting cluster
// (IsOffset false), every later one the distance from the previous start.
struct TDATA_RUN {
    uint64_t RunLength = 0;
    int64_t Offset = 0;
    bool IsOffset = false;
};

// One decoded attribute-list entry.
struct TATTRIB_RECORD {
    uint32_t AttribType = 0;
    uint64_t FileRef = 0;
};

// A duplicate group, shared by its members. dupcount doubles as the release
// counter (see ReleaseDupFiles).
struct TDUPFILES {
    int32_t dupcount = 0;
    std::vector<PMFT_RECORD> dupfiles;
};
using PDUPFILES = TDUPFILES*;

inline constexpr uint16_t kRecordInUse = 0x1;
inline constexpr uint16_t kRecordIsFolder = 0x2;
inline constexpr uint64_t kRecordNumberMask = 0xFFFFFFFFFFFFull;  // low 48 bits

// Marks in FileFlags of records from a folder walk or an imported scan (the
// MFT reader never sets these bits).
inline constexpr uint32_t kFileFlagUnreadable = 0x80000000;  // a folder that could not be listed
// Not a regular file: a device, FIFO or socket, or a file whose kind the
// scan did not say. Symbolic links carry their attribute instead.
inline constexpr uint32_t kFileFlagNotRegular = 0x40000000;
// A folder whose totals miss entries: it, or a folder below it, could not be
// read (kFileFlagUnreadable), so its sizes and counts are lower bounds.
inline constexpr uint32_t kFileFlagIncomplete = 0x20000000;

// What only a folder has: its own and its subtree's counts, its own files
// sums and its children. Nine records in ten are files, so this lives apart
// from the record (the store gives one to every folder it lists) and files
// carry a null pointer instead of its bytes.
struct TFolderPart {
    uint64_t ThisFolderTotSize = 0;
    uint64_t ThisFolderTotSizeAlloc = 0;
    PMFT_RECORD* ChildItems = nullptr;
    // 64 bits: a server's tree may hold more than 2^31 files (only folders
    // pay for it).
    int64_t ThisFolderNumFiles = 0;
    int64_t ThisFolderNumDirs = 0;
    int64_t SubFoldersNumFiles = 0;
    int64_t SubFoldersNumDirs = 0;
    uint32_t ChildCount = 0;
    // The totals pass's own: the folder's position while the latest dates
    // are carried up (in what would be padding).
    uint32_t TotalsMark = 0;
};
static_assert(sizeof(TFolderPart) == 64, "a folder part fills one cache line");

// One file or folder. Records live in their store's arena and never move; the
// type is trivially copyable so that a zeroed record is a valid empty one.
// Fields are ordered by size so that nothing is lost to padding (a store holds
// millions of them).
struct TMFT_RECORD {
    uint64_t RecNo;      // record number, unique per store except for hard-link copies
    char16_t* Filename;  // own name, NUL-terminated, FilenameLen units
    uint64_t FileSize;   // logical size of the unnamed data stream
    uint64_t AllocSize;  // bytes allocated on disk
    TDateTime ModifiedDate;
    TDateTime LastAccessDate;
    TDateTime CreatedDate;
    PMFT_RECORD ParentMFTRec;    // parent folder in the same store; the tree follows this
    uint64_t SubFoldersTotSize;  // the size every view shows and sorts by
    uint64_t SubFoldersTotSizeAlloc;
    TFolderPart* Folder;  // a folder's totals and children; null for a file
    PDUPFILES DupFiles;
    uint32_t DOSAttrib;
    uint32_t FileFlags;  // kFileFlag... marks
    int32_t SortNameIndex;
    uint16_t FileRecFlags;  // bit 0 in use, bit 1 folder
    // Units in Filename. File-system names have at most 255 units; the root of
    // a folder store is named with its whole path, which may be longer.
    uint16_t FilenameLen;
    // POSIX details of walked and imported records, 0 where the source has
    // none (NTFS, CSV): the st_mode bits, and the owner and group as indexes
    // into the table of numbers seen (owner_ids.h).
    uint16_t Mode;
    uint16_t OwnerIndex;
    uint16_t GroupIndex;
    uint8_t HasFileSizeFlags;  // bit 0 FileSize known, bit 1 AllocSize known
    bool DoNotCountFlag;       // hard-link name: counts its size, never its allocation
    bool Deleted;
    bool IndexMe;
    bool Filtered;
    // MFT: made from an extension record, whose number is its base's: listed
    // in the store, never indexed under the number.
    bool FromExtension;

    bool IsFolder() const { return (FileRecFlags & kRecordIsFolder) != 0; }
    // The allocation a total counts for this record: a folder's total, a
    // file's own allocation, nothing for a further name of a linked file
    // (its first name counts it), as the folders' totals do.
    uint64_t CountedAllocation() const {
        if (IsFolder()) return SubFoldersTotSizeAlloc;
        return DoNotCountFlag ? 0 : SubFoldersTotSizeAlloc;
    }
    std::u16string_view Name() const {
        return Filename ? std::u16string_view(Filename, FilenameLen) : std::u16string_view();
    }
    // The records the last total calculation counted under this one, in store
    // order until SetNameSortIndex sorts them. Empty before the first one.
    std::span<PMFT_RECORD> Children() const {
        return Folder ? std::span<PMFT_RECORD>(Folder->ChildItems, Folder->ChildCount)
                      : std::span<PMFT_RECORD>();
    }
    void ClearChildren() {
        if (!Folder) return;
        Folder->ChildItems = nullptr;
        Folder->ChildCount = 0;
    }
    // Counts and sums of the folder part; a record without one (a file)
    // has no counts, and its own sums are its sizes as counted.
    int64_t ThisFolderNumFiles() const { return Folder ? Folder->ThisFolderNumFiles : 0; }
    int64_t ThisFolderNumDirs() const { return Folder ? Folder->ThisFolderNumDirs : 0; }
    int64_t SubFoldersNumFiles() const { return Folder ? Folder->SubFoldersNumFiles : 0; }
    int64_t SubFoldersNumDirs() const { return Folder ? Folder->SubFoldersNumDirs : 0; }
    uint64_t ThisFolderTotSize() const {
        return Folder ? Folder->ThisFolderTotSize : SubFoldersTotSize;
    }
    uint64_t ThisFolderTotSizeAlloc() const {
        return Folder ? Folder->ThisFolderTotSizeAlloc : SubFoldersTotSizeAlloc;
    }
};

static_assert(std::is_trivially_copyable_v<TMFT_RECORD>);
static_assert(sizeof(TMFT_RECORD) == 128, "record layout grew: check the memory budget");

// A record as the MFT decoder produces it: the stored fields plus the decoded
// run list and attribute list, which stored records never keep, and a buffer
// of its own for its name (storing copies the name into the store).
struct TMFT_DECODED_RECORD : TMFT_RECORD {
    // Reference of the parent folder's record from the name, 0 = unknown: a
    // stored record has its parent in ParentMFTRec (the merge keeps what it
    // needs of the number beside the records it may merge into).
    uint64_t ParentRec = 0;
    uint64_t BaseFileRec = 0;         // reference of the base record of an extension record
    uint32_t TotDataRunClusters = 0;  // clusters of the run list decoded last
    std::vector<TDATA_RUN> DataRuns;
    std::vector<TATTRIB_RECORD> AttribList;
    int32_t NumDataRuns = 0;
    int32_t NumAttrib = 0;
    std::u16string NameBuffer;

    TMFT_DECODED_RECORD() : TMFT_RECORD{} {}
    TMFT_DECODED_RECORD(const TMFT_DECODED_RECORD&) = delete;
    TMFT_DECODED_RECORD& operator=(const TMFT_DECODED_RECORD&) = delete;

    void SetName(std::u16string_view name) {
        NameBuffer.assign(name);
        Filename = NameBuffer.data();
        FilenameLen = static_cast<uint16_t>(name.size());
    }
    // Zeroes the stored fields and empties the lists, keeping their capacity.
    void Reset() {
        static_cast<TMFT_RECORD&>(*this) = TMFT_RECORD{};
        ParentRec = 0;
        BaseFileRec = 0;
        TotDataRunClusters = 0;
        NumDataRuns = 0;
        NumAttrib = 0;
        DataRuns.clear();
        AttribList.clear();
        NameBuffer.clear();
    }
};

// Leaves the record's duplicate group: decrements the group's counter while it
// is above 0, frees the group when it is 0. Either way DupFiles becomes nil.
void ReleaseDupFiles(PMFT_RECORD rec);

// A new group of the two records, both pointing to it.
PDUPFILES NewDuplicateGroup(PMFT_RECORD first, PMFT_RECORD second);
// Groups made and not yet freed, in the whole process: with none, no record
// needs releasing.
int64_t LiveDuplicateGroups();

// Copies every stored field of src into dst (the name pointer is shared).
// dst keeps its own folder part (a record never shares one).
void CopyMFTRecord(const TMFT_RECORD& src, TMFT_RECORD& dst);

}  // namespace plenova
