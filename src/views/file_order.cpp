/*
 * Orders file records in two ways that must agree: a pairwise comparison and an integer key per
 * record. SortFileRecords sorts by keys where an order has them and by the comparison otherwise.
 * TSortedMulti merges lists sorted beforehand, comparing their heads with CompareFileRecords under
 * the same order. A change to the direction or tie-break of a keyed order therefore has to reach
 * both the comparison and the keys.
 */
#include "views/file_order.h"

#include <algorithm>
#include <bit>

#include "engine/name_fold.h"
#include "views/posix_details.h"

namespace plenova {

namespace {

template <class T>
int Three(T x, T y) {
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Unsigned keys whose ascending order is the descending order of the value.
uint64_t Descending(uint64_t v) {
    return ~v;
}
// The bits of an IEEE double sort as an unsigned integer once negatives are inverted and the
// others get the top bit set. The last inversion puts later dates first: 1.0 ends as
// 0x400FFFFFFFFFFFFF and 2.0 as 0x3FFFFFFFFFFFFFFF, so 2.0 sorts ahead.
uint64_t DescendingDate(double d) {
    const auto bits = std::bit_cast<uint64_t>(d);
    const uint64_t ascending = (bits >> 63) ? ~bits : bits | (1ull << 63);
    return ~ascending;
}
// Flipping the sign bit keeps signed order in unsigned form: -1 becomes 0x7FFFFFFF and 0 becomes
// 0x80000000.
uint32_t AscendingIndex(int32_t i) {
    return static_cast<uint32_t>(i) ^ 0x80000000u;
}

// A 32-bit count times a 64-bit size can need 96 bits, so the product is taken in 128. The record
// must have a duplicate group.
unsigned __int128 DupSize(const TMFT_RECORD& r) {
    return static_cast<unsigned __int128>(static_cast<uint32_t>(r.DupFiles->dupcount)) *
           r.SubFoldersTotSize;
}

int CompareDuplicates(const TMFT_RECORD& a, const TMFT_RECORD& b, TFileOrder order) {
    if (!a.DupFiles || !b.DupFiles) return a.DupFiles ? -1 : (b.DupFiles ? 1 : 0);
    const int byAmount = order == TFileOrder::ByDupCount
                             ? -Three(a.DupFiles->dupcount, b.DupFiles->dupcount)
                             : -Three(DupSize(a), DupSize(b));
    return byAmount != 0 ? byAmount : -Three(a.SortNameIndex, b.SortNameIndex);
}

// Tells which orders are sorted by a 64-bit key. Names need a text comparison, and the duplicate
// orders need a wider product and a rule for records without a group.
bool HasKey(TFileOrder order) {
    return order != TFileOrder::None && order != TFileOrder::ByName &&
           order != TFileOrder::ByDupCount && order != TFileOrder::ByDupSize;
}

uint64_t KeyOf(const TMFT_RECORD& r, TFileOrder order) {
    switch (order) {
        case TFileOrder::BySize:
            return Descending(r.SubFoldersTotSize);
        case TFileOrder::ByAttributes:
            return Descending(r.DOSAttrib);
        case TFileOrder::ByAllocated:
            return Descending(r.SubFoldersTotSizeAlloc);
        case TFileOrder::ByDate:
            return DescendingDate(r.ModifiedDate);
        case TFileOrder::ByPermissions:
            return r.Mode;
        case TFileOrder::ByOwner:
            return OwnerSortKey(r.OwnerIndex);
        case TFileOrder::ByGroup:
            return OwnerSortKey(r.GroupIndex);
        default:
            return 0;  // by name index: the tie-break is the whole order
    }
}

}  // namespace

int CompareFileRecords(const TMFT_RECORD* a, const TMFT_RECORD* b, TFileOrder order) {
    if (!a || !b) return a ? -1 : (b ? 1 : 0);
    int result = 0;
    switch (order) {
        case TFileOrder::BySize:
            result = -Three(a->SubFoldersTotSize, b->SubFoldersTotSize);
            break;
        case TFileOrder::ByAttributes:
            result = -Three(a->DOSAttrib, b->DOSAttrib);
            break;
        case TFileOrder::ByAllocated:
            result = -Three(a->SubFoldersTotSizeAlloc, b->SubFoldersTotSizeAlloc);
            break;
        case TFileOrder::ByDate:
            result = -Three(a->ModifiedDate, b->ModifiedDate);
            break;
        case TFileOrder::ByName:
            result = CompareNames(a->Filename, b->Filename);
            break;
        case TFileOrder::ByPermissions:
        case TFileOrder::ByOwner:
        case TFileOrder::ByGroup:
            // Not negated, because these keys already ascend in the wanted direction.
            result = Three(KeyOf(*a, order), KeyOf(*b, order));
            break;
        case TFileOrder::ByDupCount:
        case TFileOrder::ByDupSize:
            // Returned directly, since the shared ending below would break ties by ascending
            // index.
            return CompareDuplicates(*a, *b, order);
        default:
            break;
    }
    return result != 0 ? (result < 0 ? -1 : 1) : Three(a->SortNameIndex, b->SortNameIndex);
}

void SortFileRecords(std::vector<PMFT_RECORD>& records, TFileOrder order) {
    // Has to come first, because building the keys dereferences each record.
    std::erase(records, nullptr);
    if (!HasKey(order)) {
        std::stable_sort(records.begin(), records.end(), [order](const auto* a, const auto* b) {
            return CompareFileRecords(a, b, order) < 0;
        });
        return;
    }
    struct Keyed {
        uint64_t key;
        uint32_t tie;
        uint32_t position;  // keeps equal records in list order
        PMFT_RECORD record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        keyed.push_back({KeyOf(*records[i], order), AscendingIndex(records[i]->SortNameIndex),
                         static_cast<uint32_t>(i), records[i]});
    // std::sort is not stable; comparing positions last gives the same result as a stable sort.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.tie != b.tie) return a.tie < b.tie;
        return a.position < b.position;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        records[i] = keyed[i].record;
}

// The spans own nothing, so the arrays behind them must outlive this object.
TSortedMulti::TSortedMulti(std::vector<std::span<const PMFT_RECORD>> lists, TFileOrder order,
                           bool reversed)
    : FLists(std::move(lists)), FSortFunction(order), FReversed(reversed) {
    // Reversed, an empty list starts at -1, which GetTopRecord treats as exhausted.
    for (const auto& list : FLists)
        CurrentIndex.push_back(reversed ? static_cast<int64_t>(list.size()) - 1 : 0);
}

// Each call compares the current heads of all lists, so its cost grows with their number. Only the
// winner's index moves; the other heads wait for the next call.
bool TSortedMulti::GetTopRecord(int32_t& mindex, int64_t& findex) {
    mindex = -1;
    findex = -1;
    for (size_t m = 0; m < FLists.size(); ++m) {
        const int64_t at = CurrentIndex[m];
        if (at < 0 || at >= static_cast<int64_t>(FLists[m].size())) continue;
        if (mindex >= 0) {
            const int order = CompareFileRecords(
                FLists[m][static_cast<size_t>(at)],
                FLists[static_cast<size_t>(mindex)][static_cast<size_t>(findex)], FSortFunction);
            if (FReversed ? order <= 0 : order >= 0) continue;
        }
        mindex = static_cast<int32_t>(m);
        findex = at;
    }
    if (mindex < 0) return false;
    CurrentIndex[static_cast<size_t>(mindex)] += FReversed ? -1 : 1;
    return true;
}

}  // namespace plenova
