// Block allocators for the records and names of one store. Records are never
// moved and are released all at once when the store is cleared, so they are
// carved out of large blocks instead of being allocated one by one. Blocks
// come straight from the kernel (already zeroed) on transparent huge pages
// where the system offers them, which spares a page fault per 4 KiB of
// records on million-record scans. The first blocks of an arena are small
// and on plain pages, so a small store (or a walking thread that reads
// little) does not hold a 2 MiB huge page per arena.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/mft_record.h"

namespace plenova {

// First block of an arena; each next one is twice as large, up to 2 MiB.
inline constexpr size_t kFirstBlockBytes = size_t{64} << 10;
inline constexpr size_t kLargeBlockBytes = size_t{2} << 20;
inline size_t NextBlockBytes(size_t blocks) {
    return blocks >= 5 ? kLargeBlockBytes : kFirstBlockBytes << blocks;
}

// One zeroed block of memory, freed with the object: of 2 MiB and more
// huge-page-aligned, below on plain pages.
class TZeroedBlock {
  public:
    explicit TZeroedBlock(size_t bytes);
    ~TZeroedBlock();
    TZeroedBlock(TZeroedBlock&& other) noexcept;
    TZeroedBlock& operator=(TZeroedBlock&& other) noexcept;
    TZeroedBlock(const TZeroedBlock&) = delete;

    void* Data() const { return FData; }
    size_t Size() const { return FSize; }

  private:
    void* FData = nullptr;
    size_t FSize = 0;
};

// Moves the blocks of from in front of those of into: into's last block
// stays the one it carves from, and what was carved from either stays put.
inline void PrependBlocks(std::vector<TZeroedBlock>& into, std::vector<TZeroedBlock>& from) {
    into.insert(into.begin(), std::make_move_iterator(from.begin()),
                std::make_move_iterator(from.end()));
    from.clear();
}

// Fixed-size items carved out of zeroed blocks (a zeroed item must be a
// valid empty one).
template <class T>
class TBlockArena {
  public:
    // A zeroed item that stays valid until Clear().
    T* New() {
        if (FUsedInLastBlock == FItemsInLastBlock) NewBlock();
        return static_cast<T*>(FBlocks.back().Data()) + FUsedInLastBlock++;
    }
    // Frees every block.
    void Clear() {
        FBlocks.clear();
        FBlocks.shrink_to_fit();
        FUsedInLastBlock = FItemsInLastBlock = 0;
        FReservedBytes = 0;
    }
    // Takes over the blocks of another arena (a walking thread's own): its
    // items stay where they are and are freed with this arena's.
    void Adopt(TBlockArena&& other) {
        PrependBlocks(FBlocks, other.FBlocks);
        FReservedBytes += other.FReservedBytes;
        other.Clear();
    }
    size_t ReservedBytes() const { return FReservedBytes; }

  private:
    void NewBlock() {
        FBlocks.emplace_back(NextBlockBytes(FBlocks.size()));
        FUsedInLastBlock = 0;
        FItemsInLastBlock = FBlocks.back().Size() / sizeof(T);
        FReservedBytes += FBlocks.back().Size();
    }

    std::vector<TZeroedBlock> FBlocks;
    size_t FUsedInLastBlock = 0;
    size_t FItemsInLastBlock = 0;
    size_t FReservedBytes = 0;
};

class TRecordArena : public TBlockArena<TMFT_RECORD> {
  public:
    PMFT_RECORD NewRecord() { return New(); }
};

// Folder parts, made as the store lists its folders (during a walk under the
// store's lock).
using TFolderPartArena = TBlockArena<TFolderPart>;

class TNameArena {
  public:
    // A NUL-terminated copy of the text that stays valid until Clear().
    char16_t* Store(std::u16string_view text);
    void Clear();
    // Takes over the blocks of another arena, as TBlockArena::Adopt.
    void Adopt(TNameArena&& other);
    size_t ReservedBytes() const { return FReservedBytes; }

  private:
    std::vector<TZeroedBlock> FBlocks;
    size_t FFreeUnits = 0;
    char16_t* FNext = nullptr;
    size_t FReservedBytes = 0;
};

}  // namespace plenova
