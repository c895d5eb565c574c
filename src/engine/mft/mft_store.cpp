// Merging decoded records into the store: folders and their placeholders,
// files with their extension records and additional names.
#include <cmath>

#include "engine/diagnostic_log.h"
#include "engine/name_fold.h"
#include "engine/ntfs_files.h"

namespace plenova {

namespace {

bool HasName(const TMFT_RECORD& r) {
    return r.FilenameLen != 0;
}

bool DateIsEmpty(TDateTime d) {
    return std::trunc(d) == 0;
}

}  // namespace

PMFT_RECORD TNTFS_FILES::StoreCopy(const TMFT_DECODED_RECORD& rec) {
    PMFT_RECORD stored = NewRecord();
    CopyMFTRecord(rec, *stored);
    stored->FromExtension = rec.BaseFileRec != 0;
    stored->ParentMFTRec = nullptr;
    if (HasName(rec))
        SetRecordName(stored, rec.Name());
    else
        stored->Filename = nullptr;
    return stored;
}

PMFT_RECORD TNTFS_FILES::AddPlaceholderFolder(uint64_t recno) {
    if (recno >= FPlaceholderLimit) return nullptr;
    PMFT_RECORD placeholder = NewRecord();
    placeholder->RecNo = recno;
    AddToDirList(placeholder);
    AddToFileList(placeholder);
    return placeholder;
}

// Links target to the folder numbered parentRec, creating a placeholder for
// a folder not seen yet; an existing link is kept.
void TNTFS_FILES::LinkToParent(PMFT_RECORD target, uint64_t parentRec) {
    // Files of one folder tend to follow each other in the table; a folder
    // once indexed keeps its record for the rest of the pass.
    if (parentRec == FLastParentRec && FLastParent) {
        if (!target->ParentMFTRec) target->ParentMFTRec = FLastParent;
        return;
    }
    const int32_t pos = SearchDirRec(parentRec);
    if (pos >= 0) {
        FLastParentRec = parentRec;
        FLastParent = FDirList[pos];
        if (!target->ParentMFTRec) target->ParentMFTRec = FDirList[pos];
    } else if (parentRec != 0) {
        PMFT_RECORD placeholder = AddPlaceholderFolder(parentRec);
        if (placeholder && !target->ParentMFTRec) target->ParentMFTRec = placeholder;
    }
}

bool TNTFS_FILES::StoreMFTRecord(TMFT_DECODED_RECORD& x, bool copyFlag) {
    if ((x.ParentRec == 0 && !ValidMFTRecNo(x.RecNo)) || !(x.FileRecFlags & kRecordInUse))
        return false;
    return x.IsFolder() ? StoreFolder(x) : StoreFile(x, copyFlag);
}

bool TNTFS_FILES::StoreFolder(TMFT_DECODED_RECORD& x) {
    PMFT_RECORD folder = nullptr;
    bool isNew = false;
    bool result = false;
    // The folder's parent number comes with its name: a folder stored
    // without a name has none yet.
    uint64_t parentRef = x.ParentRec;
    const uint64_t baseNumber = x.BaseFileRec & kRecordNumberMask;
    const uint64_t number = x.BaseFileRec == 0 ? x.RecNo : baseNumber;
    if (const int32_t pos = SearchDirRec(number); pos >= 0) {
        folder = FDirList[pos];
        if (HasName(*folder)) return false;  // stored already
        if (x.BaseFileRec == 0) {
            // Fill the placeholder in place: children linked to it stay linked.
            CopyMFTRecord(x, *folder);
            folder->ParentMFTRec = nullptr;
            if (HasName(x)) SetRecordName(folder, x.Name());
            result = true;
        } else {
            if (HasName(x))
                SetRecordName(folder, x.Name());
            else
                parentRef = 0;
            folder->RecNo = baseNumber;
        }
    } else {
        folder = StoreCopy(x);
        folder->RecNo = number;
        isNew = true;
    }

    const uint64_t parent = parentRef & kRecordNumberMask;
    if (parent == folder->RecNo) {
        // The root folder is its own parent; it is named by the drive or mount.
        if (folder->Name() == u".") SetRecordName(folder, FRootName);
    } else if (const int32_t pos = SearchDirRec(parent); pos >= 0) {
        folder->ParentMFTRec = FDirList[pos];
    } else if (x.RecNo != kRootRecNo && x.ParentRec != 0) {
        folder->ParentMFTRec = AddPlaceholderFolder(x.ParentRec & kRecordNumberMask);
    }

    if (isNew) {
        AddToDirList(folder);
        AddToFileList(folder);
        result = true;
    }
    return result;
}

bool TNTFS_FILES::StoreFile(TMFT_DECODED_RECORD& x, bool copyFlag) {
    const bool isExtension = x.BaseFileRec != 0;
    const uint64_t key = isExtension ? (x.BaseFileRec & kRecordNumberMask) : x.RecNo;
    const uint64_t parentRec = x.ParentRec & kRecordNumberMask;

    PMFT_RECORD merged = nullptr;
    const bool mayBeListed = key >= FExFileListKeys.size() || FExFileListKeys[key];
    if (auto it = mayBeListed ? FExFileList.find(key) : FExFileList.end();
        it != FExFileList.end()) {
        PMFT_RECORD e = it->second.record;
        if (e->FileSize == 0) e->FileSize = x.FileSize;
        if (e->AllocSize == 0) e->AllocSize = x.AllocSize;
        if (DateIsEmpty(e->ModifiedDate)) e->ModifiedDate = x.ModifiedDate;
        if (DateIsEmpty(e->LastAccessDate)) e->LastAccessDate = x.LastAccessDate;
        if (DateIsEmpty(e->CreatedDate)) e->CreatedDate = x.CreatedDate;
        e->FileFlags |= x.FileFlags;
        e->DOSAttrib |= x.DOSAttrib;
        if (!copyFlag && HasName(*e) && !isExtension) return false;  // a second base record
        if (HasName(x) && !HasName(*e)) {
            SetRecordName(e, x.Name());
            it->second.parentRec = x.ParentRec;
        }
        merged = e;
        if (copyFlag && HasName(*e)) {
            // An additional name equal to the counted one is that record itself;
            // any other name needs a record of its own.
            if (parentRec == (it->second.parentRec & kRecordNumberMask) &&
                CompareNames(x.Filename, e->Filename) == 0)
                e->DoNotCountFlag = false;
            else
                merged = nullptr;
        }
    }
    if (merged) {
        LinkToParent(merged, parentRec);
        return false;
    }
    if (isExtension && !copyFlag && x.RecNo > key) return false;  // clusters went to the base

    PMFT_RECORD stored = StoreCopy(x);
    if (stored->IndexMe) FIndexFileList.try_emplace(x.RecNo, stored);
    stored->RecNo = key;
    LinkToParent(stored, parentRec);
    if (!HasName(*stored) || isExtension || (stored->FileSize == 0 && !copyFlag)) {
        FExFileList.try_emplace(key, TMergeCandidate{stored, x.ParentRec});
        if (key < FExFileListKeys.size()) FExFileListKeys[key] = true;
    }
    if (stored->HasFileSizeFlags != 3) FBaseFileList[key].push_back(stored);
    AddToFileList(stored);
    return true;
}

void TNTFS_FILES::DecodeAndStore(uint8_t* raw, uint64_t recNo, bool reprocess,
                                 TMFT_DECODED_RECORD& scratch, THardLinkList& links) {
    if (DecodeMFTRecord(raw, scratch, recNo, links, false, reprocess)) {
        StoreMFTRecord(scratch, false);
        for (THardLink& link : links)
            StoreMFTRecord(*link.Record, true);
    }
    // Stored records hold copies of everything; the decoded ones are scratch.
    links.clear();
}

// A record stays when its parent chain reaches the root. Chains are resolved
// once each: every record met on a walk is marked with the outcome, so the
// pass is linear and a parent cycle is recognised when a walk meets its own
// marks. SortNameIndex holds the marks and is cleared again afterwards.
void TNTFS_FILES::RemoveOrphans() {
    const int32_t rootPos = SearchDirRec(kRootRecNo);
    PMFT_RECORD root = rootPos >= 0 ? FDirList[rootPos] : nullptr;
    FOrphanRecords = 0;
    if (!root) return;  // without a root nothing is removed

    enum : int32_t { kUnknown = 0, kWalking = -1, kReachesRoot = -2, kOrphan = -3 };
    for (PMFT_RECORD rec : FFileList)
        if (rec) rec->SortNameIndex = kUnknown;
    root->SortNameIndex = kReachesRoot;

    std::vector<PMFT_RECORD> chain;
    for (PMFT_RECORD rec : FFileList) {
        if (!rec || rec->SortNameIndex != kUnknown) continue;
        chain.clear();
        int32_t outcome = kOrphan;  // a chain that ends without the root
        for (PMFT_RECORD r = rec; r; r = r->ParentMFTRec) {
            if (r->SortNameIndex == kReachesRoot || r->SortNameIndex == kOrphan) {
                outcome = r->SortNameIndex;
                break;
            }
            if (r->SortNameIndex == kWalking) break;  // a cycle: orphans all
            r->SortNameIndex = kWalking;
            chain.push_back(r);
        }
        for (PMFT_RECORD r : chain)
            r->SortNameIndex = outcome;
    }

    for (size_t i = FFileList.size(); i-- > 0;) {
        PMFT_RECORD rec = FFileList[i];
        if (!rec) continue;
        const bool orphan = rec->SortNameIndex == kOrphan;
        rec->SortNameIndex = 0;
        if (!orphan) continue;
        ++FOrphanRecords;
        RemoveRecordAt(i);
    }
    if (FOrphanRecords > 0)
        WriteLogLine("Records outside every folder left out: " + std::to_string(FOrphanRecords));
}

}  // namespace plenova
