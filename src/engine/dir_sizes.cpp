// Folder totals: every counted record is added to its parent, the parents'
// sums are carried up to every ancestor, then the Children lists are laid out.
#include <cmath>
#include <cstring>

#include "engine/ntfs_files.h"

namespace plenova {

namespace {

// Position in FFileList of the volume's $UpCase file in an MFT source.
constexpr size_t kUpcasePosition = 10;

struct TAllocScale {
    uint64_t multiply = 1;
    uint64_t divide = 1;
    bool IsIdentity() const { return multiply == 1 && divide == 1; }
};

uint64_t RoundHalfEvenAtLeastOne(double value) {
    const double rounded = std::nearbyint(value);  // default mode: half to even
    return rounded < 1.0 ? 1 : static_cast<uint64_t>(rounded);
}

// When allocated sizes were computed with an assumed cluster size (a dump
// without volume data), $UpCase's allocated size differs from its size; the
// ratio of the two rescales every allocated size.
TAllocScale AllocationScale(const std::vector<PMFT_RECORD>& files) {
    if (files.size() <= kUpcasePosition) return {};
    const TMFT_RECORD* upcase = files[kUpcasePosition];
    if (!upcase || upcase->Name() != u"$UpCase" || upcase->FileSize == 0 || upcase->AllocSize == 0)
        return {};
    const double size = static_cast<double>(upcase->FileSize);
    const double alloc = static_cast<double>(upcase->AllocSize);
    return {RoundHalfEvenAtLeastOne(size / alloc), RoundHalfEvenAtLeastOne(alloc / size)};
}

void ResetTotals(TMFT_RECORD& rec, bool wascsvfile, bool csvHasFiles, bool foldersonlyfilter) {
    rec.ThisFolderNumFiles = rec.ThisFolderNumDirs = 0;
    rec.ThisFolderTotSize = rec.ThisFolderTotSizeAlloc = 0;
    rec.SubFoldersTotSize = rec.SubFoldersTotSizeAlloc = 0;
    // A result file that lists only folders carries each folder's totals and
    // counts in its own row; a folders-only filter keeps a folder's own size.
    const bool seedSizes = wascsvfile ? !csvHasFiles : foldersonlyfilter;
    const bool keepCounts = wascsvfile && !csvHasFiles;
    if (seedSizes) {
        rec.SubFoldersTotSize = rec.FileSize;
        rec.SubFoldersTotSizeAlloc = rec.AllocSize;
    }
    if (!keepCounts) rec.SubFoldersNumFiles = rec.SubFoldersNumDirs = 0;
}

// Adds a counted record to its parent only. Subtree totals are summed
// afterwards, folder by folder (PropagateToAncestors).
void AddToParent(TMFT_RECORD& rec, int32_t e) {
    PMFT_RECORD parent = rec.ParentMFTRec;
    ++parent->ChildCount;
    if (rec.IsFolder()) {
        parent->ThisFolderNumDirs += e;
        return;
    }
    ++parent->ThisFolderNumFiles;
    parent->ThisFolderTotSize += rec.FileSize;
    if (!rec.DoNotCountFlag) parent->ThisFolderTotSizeAlloc += rec.AllocSize;
}

// Every file's size reaches each of its ancestors. Summing per folder gives
// the same totals with one walk up per folder instead of one per file: the
// folder's direct sums (its ThisFolder fields) go to it and to every ancestor.
void PropagateToAncestors(const TMFT_RECORD& folder) {
    const int32_t files = folder.ThisFolderNumFiles;
    const int32_t dirs = folder.ThisFolderNumDirs;
    const uint64_t size = folder.ThisFolderTotSize;
    const uint64_t alloc = folder.ThisFolderTotSizeAlloc;
    if (files == 0 && dirs == 0 && size == 0 && alloc == 0) return;
    for (PMFT_RECORD a = const_cast<PMFT_RECORD>(&folder); a; a = a->ParentMFTRec) {
        a->SubFoldersNumFiles += files;
        a->SubFoldersNumDirs += dirs;
        a->SubFoldersTotSize += size;
        a->SubFoldersTotSizeAlloc += alloc;
    }
}

// The latest date of the files below is not a sum, and a folder's own date
// must not reach its ancestors, so each file carries its date up itself.
void RaiseAncestorDates(const TMFT_RECORD& file) {
    for (PMFT_RECORD a = file.ParentMFTRec; a; a = a->ParentMFTRec)
        if (file.ModifiedDate > a->ModifiedDate) a->ModifiedDate = file.ModifiedDate;
}

}  // namespace

void TNTFS_FILES::CalculateDirSizes(bool reset, bool wascsvfile, bool csvHasFiles,
                                    bool foldersonlyfilter, bool ignorefilter) {
    for (PMFT_RECORD rec : FFileList) {
        if (!rec) continue;
        if (reset) ResetTotals(*rec, wascsvfile, csvHasFiles, foldersonlyfilter);
        rec->ClearChildren();
    }

    const TAllocScale scale = AllocationScale(FFileList);
    const int32_t e = wascsvfile && !csvHasFiles ? 0 : 1;
    const bool honourFilter = !wascsvfile && !ignorefilter;
    for (PMFT_RECORD rec : FFileList) {
        if (!rec) continue;
        // Every record is rescaled, counted or not, so that a later calculation
        // never scales a record twice.
        if (!scale.IsIdentity()) rec->AllocSize = scale.multiply * rec->AllocSize / scale.divide;
        if (honourFilter && rec->Filtered) continue;
        if (!rec->IsFolder()) {
            rec->ThisFolderTotSize = rec->SubFoldersTotSize = rec->FileSize;
            rec->ThisFolderTotSizeAlloc = rec->SubFoldersTotSizeAlloc = rec->AllocSize;
        }
        if (rec->Deleted || !rec->ParentMFTRec) continue;
        AddToParent(*rec, e);
        if (FShowMaxModifiedDate && !rec->IsFolder()) RaiseAncestorDates(*rec);
    }
    // Every folder passes its direct sums on, whatever its own flags: the
    // contents of a filtered or deleted folder still count above it.
    for (PMFT_RECORD rec : FFileList)
        if (rec && rec->IsFolder()) PropagateToAncestors(*rec);
    BuildChildLists(honourFilter);
}

// Lays every record's Children out in one shared array: the counting pass
// above sized each list, this pass places and fills them in FFileList order.
void TNTFS_FILES::BuildChildLists(bool honourFilter) {
    if (honourFilter)
        LayOutChildLists([](const TMFT_RECORD& r) { return !r.Deleted && !r.Filtered; });
    else
        LayOutChildLists([](const TMFT_RECORD& r) { return !r.Deleted; });
}

void TNTFS_FILES::LayOutAllChildren() {
    for (PMFT_RECORD rec : FFileList)
        if (rec) rec->ClearChildren();
    for (PMFT_RECORD rec : FFileList)
        if (rec && rec->ParentMFTRec) ++rec->ParentMFTRec->ChildCount;
    LayOutChildLists([](const TMFT_RECORD&) { return true; });
}

void TNTFS_FILES::LayOutChildLists(bool (*counts)(const TMFT_RECORD&)) {
    size_t total = 0;
    for (PMFT_RECORD rec : FFileList)
        if (rec) total += rec->ChildCount;
    FChildSlots.assign(total, nullptr);

    PMFT_RECORD* next = FChildSlots.data();
    for (PMFT_RECORD rec : FFileList) {
        if (!rec) continue;
        rec->ChildItems = next;
        next += rec->ChildCount;
        rec->ChildCount = 0;
    }
    for (PMFT_RECORD rec : FFileList) {
        if (!rec || !rec->ParentMFTRec || !counts(*rec)) continue;
        PMFT_RECORD parent = rec->ParentMFTRec;
        // A parent removed from the store has no list; its orphans go nowhere.
        if (parent->ChildItems) parent->ChildItems[parent->ChildCount++] = rec;
    }
}

}  // namespace plenova
