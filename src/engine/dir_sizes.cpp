// Folder totals: every counted record is added to its parent, the parents'
// sums are carried up to every ancestor, then the Children lists are laid out.
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/ntfs_files.h"
#include "engine/saturating.h"

namespace plenova {

namespace {

constexpr TDateTime kNoLatestDate = std::numeric_limits<TDateTime>::lowest();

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
    TFolderPart* folder = rec.Folder;
    if (folder) {
        folder->ThisFolderNumFiles = folder->ThisFolderNumDirs = 0;
        folder->ThisFolderTotSize = folder->ThisFolderTotSizeAlloc = 0;
    }
    rec.SubFoldersTotSize = rec.SubFoldersTotSizeAlloc = 0;
    // A result file that lists only folders carries each folder's totals and
    // counts in its own row; a folders-only filter keeps a folder's own size.
    const bool seedSizes = wascsvfile ? !csvHasFiles : foldersonlyfilter;
    const bool keepCounts = wascsvfile && !csvHasFiles;
    if (seedSizes) {
        rec.SubFoldersTotSize = rec.FileSize;
        rec.SubFoldersTotSizeAlloc = rec.AllocSize;
    }
    if (folder && !keepCounts) folder->SubFoldersNumFiles = folder->SubFoldersNumDirs = 0;
}

// Adds a counted record to its parent's own sums. Subtree sums follow in one
// pass over the tree (PropagateSubtreeTotals).
void AddToParent(TMFT_RECORD& rec, int32_t e) {
    // A parent without a part is no folder of the store: nothing counts there.
    TFolderPart* parent = rec.ParentMFTRec->Folder;
    if (!parent) return;
    if (rec.IsFolder()) {
        parent->ThisFolderNumDirs += e;
        return;
    }
    ++parent->ThisFolderNumFiles;
    AddSaturating(parent->ThisFolderTotSize, rec.FileSize);
    if (!rec.DoNotCountFlag) AddSaturating(parent->ThisFolderTotSizeAlloc, rec.AllocSize);
}

bool Counted(const TMFT_RECORD& rec, bool honourFilter) {
    return !rec.Deleted && rec.ParentMFTRec && !(honourFilter && rec.Filtered);
}

// Marks a folder met in the counting pass; no folder holds 2^31 children.
constexpr uint32_t kFolderMet = 0x80000000u;

// The running maximum of a folder at its position in folders (its
// TotalsMark), or none when the folder is not there.
TDateTime* LatestSlot(std::vector<TDateTime>& latest, const std::vector<PMFT_RECORD>& folders,
                      const TMFT_RECORD* folder) {
    if (!folder || !folder->Folder) return nullptr;
    const uint32_t i = folder->Folder->TotalsMark;
    return i < folders.size() && folders[i] == folder ? &latest[i] : nullptr;
}

}  // namespace

void TNTFS_FILES::CalculateDirSizes(bool reset, bool wascsvfile, bool csvHasFiles,
                                    bool foldersonlyfilter, bool ignorefilter) {
    FLastTotals = {wascsvfile, csvHasFiles, foldersonlyfilter, ignorefilter};
    // Folders first (FDirList holds every record with a folder part): their
    // sums and lists start from nothing before any record adds to them, so
    // the other records can be reset in the one pass that counts them. Each
    // folder's position indexes the latest file dates below.
    for (size_t i = 0; i < FDirList.size(); ++i) {
        PMFT_RECORD rec = FDirList[i];
        if (!rec) continue;
        if (reset) ResetTotals(*rec, wascsvfile, csvHasFiles, foldersonlyfilter);
        rec->ClearChildren();
        if (rec->Folder) rec->Folder->TotalsMark = static_cast<uint32_t>(i);
    }

    const TAllocScale scale = AllocationScale(FFileList);
    const int32_t e = wascsvfile && !csvHasFiles ? 0 : 1;
    const bool honourFilter = !wascsvfile && !ignorefilter;
    // Dates are carried up here while the folders come parents first (else
    // after the walk over the folders; the subtree pass of folder-only
    // result files carries its own).
    std::vector<TDateTime> latest;
    if (FShowMaxModifiedDate && e == 1) latest.assign(FDirList.size(), kNoLatestDate);
    // Every scanner but the MFT's lists a parent before its children; the
    // folders met so far are marked in ChildCount's top bit to confirm it.
    // The children are counted in the same pass.
    bool parentsFirst = true;
    for (PMFT_RECORD rec : FFileList) {
        if (!rec) continue;
        if (reset && !rec->Folder) ResetTotals(*rec, wascsvfile, csvHasFiles, foldersonlyfilter);
        TFolderPart* parent = rec->ParentMFTRec ? rec->ParentMFTRec->Folder : nullptr;
        if (rec->ParentMFTRec && (!parent || !(parent->ChildCount & kFolderMet)))
            parentsFirst = false;
        if (rec->Folder) rec->Folder->ChildCount |= kFolderMet;
        if (parent && Counted(*rec, honourFilter)) ++parent->ChildCount;
        // Every record is rescaled, counted or not, so that a later calculation
        // never scales a record twice.
        if (!scale.IsIdentity()) rec->AllocSize = scale.multiply * rec->AllocSize / scale.divide;
        if (honourFilter && rec->Filtered) continue;
        if (!rec->IsFolder()) {
            rec->SubFoldersTotSize = rec->FileSize;
            rec->SubFoldersTotSizeAlloc = rec->AllocSize;
            if (TFolderPart* part = rec->Folder) {
                part->ThisFolderTotSize = rec->FileSize;
                part->ThisFolderTotSizeAlloc = rec->AllocSize;
            }
            if (parentsFirst && !latest.empty() && parent && !rec->Deleted)
                if (TDateTime* up = LatestSlot(latest, FDirList, rec->ParentMFTRec);
                    up && rec->ModifiedDate > *up)
                    *up = rec->ModifiedDate;
        }
        if (!rec->Deleted && rec->ParentMFTRec) AddToParent(*rec, e);
    }
    for (PMFT_RECORD rec : FDirList)
        if (rec && rec->Folder) rec->Folder->ChildCount &= ~kFolderMet;

    const bool seedSizes = wascsvfile ? !csvHasFiles : foldersonlyfilter;
    if (e == 1) {
        std::vector<PMFT_RECORD> walked;
        if (!parentsFirst) walked = FoldersInWalkOrder();
        const std::vector<PMFT_RECORD>& folders = parentsFirst ? FDirList : walked;
        PropagateInFolderOrder(folders, seedSizes);
        if (FShowMaxModifiedDate && parentsFirst) CarryLatestDatesUp(folders, latest);
        if (FShowMaxModifiedDate && !parentsFirst) PropagateLatestDates(folders, honourFilter);
    } else {
        PropagateSubtreeTotals(honourFilter);
    }

    // Children: counted above, then laid out. A walk over the folders from
    // the roots, or over the subtrees, lays out lists of its own on the way:
    // then they are counted again.
    if (!parentsFirst || e != 1) {
        for (PMFT_RECORD rec : FDirList)
            if (rec && rec->Folder) rec->Folder->ChildCount = 0;
        for (PMFT_RECORD rec : FFileList)
            if (rec && Counted(*rec, honourFilter) && rec->ParentMFTRec->Folder)
                ++rec->ParentMFTRec->Folder->ChildCount;
    }
    BuildChildLists(honourFilter);
}

// The folders each after its parent, for stores that do not list parents
// first (an MFT lists records by number): a walk over the folders from the
// roots. Folders that no root reaches count nowhere and are left out.
std::vector<PMFT_RECORD> TNTFS_FILES::FoldersInWalkOrder() {
    LayOutAllChildren(true);
    std::vector<PMFT_RECORD> order;
    order.reserve(FDirList.size());
    std::vector<PMFT_RECORD> pending;
    for (PMFT_RECORD root : FDirList) {
        if (!root || root->ParentMFTRec || !root->IsFolder()) continue;
        pending.push_back(root);
        while (!pending.empty()) {
            PMFT_RECORD folder = pending.back();
            pending.pop_back();
            order.push_back(folder);
            for (PMFT_RECORD child : folder->Children())
                if (child->IsFolder()) pending.push_back(child);
        }
    }
    return order;
}

// Over folders that each come after their parent, a pass from the end meets
// every folder after all of its descendants: each folder adds its own sums,
// then hands its subtree (less its own seeded size) to its parent.
void TNTFS_FILES::PropagateInFolderOrder(const std::vector<PMFT_RECORD>& folders, bool seedSizes) {
    for (size_t i = folders.size(); i-- > 0;) {
        PMFT_RECORD f = folders[i];
        if (!f || !f->IsFolder() || !f->Folder) continue;
        TFolderPart& own = *f->Folder;
        own.SubFoldersNumFiles += own.ThisFolderNumFiles;
        own.SubFoldersNumDirs += own.ThisFolderNumDirs;
        AddSaturating(f->SubFoldersTotSize, own.ThisFolderTotSize);
        AddSaturating(f->SubFoldersTotSizeAlloc, own.ThisFolderTotSizeAlloc);
        PMFT_RECORD parent = f->ParentMFTRec;
        if (!parent || !parent->Folder) continue;
        parent->Folder->SubFoldersNumFiles += own.SubFoldersNumFiles;
        parent->Folder->SubFoldersNumDirs += own.SubFoldersNumDirs;
        AddSaturating(parent->SubFoldersTotSize,
                      SaturatedLess(f->SubFoldersTotSize, seedSizes ? f->FileSize : 0));
        AddSaturating(parent->SubFoldersTotSizeAlloc,
                      SaturatedLess(f->SubFoldersTotSizeAlloc, seedSizes ? f->AllocSize : 0));
    }
}

// Each counted file's date goes to its folder's running maximum first, the
// folders' positions in folders (kept in TotalsMark) indexing the maxima;
// then CarryLatestDatesUp.
void TNTFS_FILES::PropagateLatestDates(const std::vector<PMFT_RECORD>& folders, bool honourFilter) {
    std::vector<TDateTime> latest(folders.size(), kNoLatestDate);
    for (size_t i = 0; i < folders.size(); ++i)
        if (folders[i] && folders[i]->Folder)
            folders[i]->Folder->TotalsMark = static_cast<uint32_t>(i);
    for (PMFT_RECORD rec : FFileList) {
        if (!rec || rec->IsFolder() || !Counted(*rec, honourFilter)) continue;
        if (TDateTime* up = LatestSlot(latest, folders, rec->ParentMFTRec);
            up && rec->ModifiedDate > *up)
            *up = rec->ModifiedDate;
    }
    CarryLatestDatesUp(folders, latest);
}

// Over folders that each come after their parent, a pass from the end
// completes every folder's maximum before the folder is met and hands it up;
// a folder's own date takes its files' latest but never joins the maximum.
void TNTFS_FILES::CarryLatestDatesUp(const std::vector<PMFT_RECORD>& folders,
                                     std::vector<TDateTime>& latest) {
    for (size_t i = folders.size(); i-- > 0;) {
        PMFT_RECORD f = folders[i];
        if (!f || !f->IsFolder() || latest[i] == kNoLatestDate) continue;  // no counted file below
        if (latest[i] > f->ModifiedDate) f->ModifiedDate = latest[i];
        if (TDateTime* up = LatestSlot(latest, folders, f->ParentMFTRec); up && latest[i] > *up)
            *up = latest[i];
    }
}

// Every counted file reaches each of its ancestors, whatever the ancestors'
// own flags: the contents of a filtered or deleted folder still count above
// it. One depth-first pass over the whole tree (every record, by parent link)
// sums each folder's subtree from its children's, so a tree of any depth
// costs one visit per record; with FShowMaxModifiedDate it also carries the
// latest file date up, which a folder's own date never joins.
void TNTFS_FILES::PropagateSubtreeTotals(bool honourFilter) {
    struct TSums {
        int64_t files = 0, dirs = 0;
        uint64_t size = 0, alloc = 0;
        TDateTime latest = 0;
        bool hasLatest = false;
    };
    struct TFrame {
        PMFT_RECORD folder;
        uint32_t next;
        TSums sums;
    };
    // Files matter here only for their dates.
    LayOutAllChildren(!FShowMaxModifiedDate);
    std::vector<TFrame> stack;
    auto finish = [&](TFrame& frame) {
        PMFT_RECORD f = frame.folder;
        TFolderPart& own = *f->Folder;
        TSums total = frame.sums;
        total.files += own.ThisFolderNumFiles;
        total.dirs += own.ThisFolderNumDirs;
        AddSaturating(total.size, own.ThisFolderTotSize);
        AddSaturating(total.alloc, own.ThisFolderTotSizeAlloc);
        own.SubFoldersNumFiles += total.files;
        own.SubFoldersNumDirs += total.dirs;
        AddSaturating(f->SubFoldersTotSize, total.size);
        AddSaturating(f->SubFoldersTotSizeAlloc, total.alloc);
        if (total.hasLatest && total.latest > f->ModifiedDate) f->ModifiedDate = total.latest;
        stack.pop_back();
        if (stack.empty()) return;
        TSums& up = stack.back().sums;
        up.files += total.files;
        up.dirs += total.dirs;
        AddSaturating(up.size, total.size);
        AddSaturating(up.alloc, total.alloc);
        if (total.hasLatest && (!up.hasLatest || total.latest > up.latest)) {
            up.latest = total.latest;
            up.hasLatest = true;
        }
    };
    for (PMFT_RECORD root : FShowMaxModifiedDate ? FFileList : FDirList) {
        if (!root || root->ParentMFTRec || !root->IsFolder() || !root->Folder) continue;
        stack.push_back({root, 0, {}});
        while (!stack.empty()) {
            TFrame& frame = stack.back();
            if (frame.next == frame.folder->Folder->ChildCount) {
                finish(frame);
                continue;
            }
            PMFT_RECORD child = frame.folder->Folder->ChildItems[frame.next++];
            if (child->IsFolder() && child->Folder) {
                stack.push_back({child, 0, {}});
            } else if (FShowMaxModifiedDate && Counted(*child, honourFilter) &&
                       (!frame.sums.hasLatest || child->ModifiedDate > frame.sums.latest)) {
                frame.sums.latest = child->ModifiedDate;
                frame.sums.hasLatest = true;
            }
        }
    }
}

// Lays every record's Children out in one shared array: the counting pass
// above sized each list, this pass places and fills them in FFileList order.
void TNTFS_FILES::BuildChildLists(bool honourFilter) {
    if (honourFilter)
        LayOutChildLists(FFileList, [](const TMFT_RECORD& r) { return !r.Deleted && !r.Filtered; });
    else
        LayOutChildLists(FFileList, [](const TMFT_RECORD& r) { return !r.Deleted; });
}

void TNTFS_FILES::LayOutAllChildren(bool foldersOnly) {
    // Folders only: FDirList holds them all, a tenth of the records.
    const std::vector<PMFT_RECORD>& records = foldersOnly ? FDirList : FFileList;
    for (PMFT_RECORD rec : records)
        if (rec) rec->ClearChildren();
    for (PMFT_RECORD rec : records)
        if (rec && rec->ParentMFTRec && rec->ParentMFTRec->Folder)
            ++rec->ParentMFTRec->Folder->ChildCount;
    LayOutChildLists(records, [](const TMFT_RECORD&) { return true; });
}

void TNTFS_FILES::LayOutChildLists(const std::vector<PMFT_RECORD>& records,
                                   bool (*counts)(const TMFT_RECORD&)) {
    // Only folders have children: their parts are in FDirList.
    size_t total = 0;
    for (PMFT_RECORD rec : FDirList)
        if (rec && rec->Folder) total += rec->Folder->ChildCount;
    FChildSlots.assign(total, nullptr);

    PMFT_RECORD* next = FChildSlots.data();
    for (PMFT_RECORD rec : FDirList) {
        if (!rec || !rec->Folder) continue;
        rec->Folder->ChildItems = next;
        next += rec->Folder->ChildCount;
        rec->Folder->ChildCount = 0;
    }
    for (PMFT_RECORD rec : records) {
        if (!rec || !rec->ParentMFTRec || !counts(*rec)) continue;
        TFolderPart* parent = rec->ParentMFTRec->Folder;
        // A parent removed from the store has no list; its orphans go nowhere.
        if (parent && parent->ChildItems) parent->ChildItems[parent->ChildCount++] = rec;
    }
}

}  // namespace plenova
