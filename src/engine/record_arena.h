// Block allocators for the records and names of one store. Records are never
// moved and are released all at once when the store is cleared, so they are
// carved out of large blocks instead of being allocated one by one. Blocks
// come straight from the kernel (already zeroed) on transparent huge pages
// where the system offers them, which spares a page fault per 4 KiB of
// records on million-record scans.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/mft_record.h"

namespace plenova {

// One zeroed, huge-page-aligned block of memory; freed with the object.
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

class TRecordArena {
  public:
    // A zeroed record that stays valid until Clear().
    PMFT_RECORD NewRecord() {
        if (FUsedInLastBlock == kRecordsPerBlock) NewBlock();
        return static_cast<PMFT_RECORD>(FBlocks.back().Data()) + FUsedInLastBlock++;
    }
    // Frees every block.
    void Clear();
    // Takes over the blocks of another arena (a walking thread's own): its
    // records stay where they are and are freed with this arena's.
    void Adopt(TRecordArena&& other);
    size_t ReservedBytes() const { return FBlocks.size() * kBlockBytes; }

  private:
    static constexpr size_t kBlockBytes = size_t{2} << 20;
    static constexpr size_t kRecordsPerBlock = kBlockBytes / sizeof(TMFT_RECORD);
    void NewBlock();

    std::vector<TZeroedBlock> FBlocks;
    size_t FUsedInLastBlock = kRecordsPerBlock;
};

class TNameArena {
  public:
    // A NUL-terminated copy of the text that stays valid until Clear().
    char16_t* Store(std::u16string_view text);
    void Clear();
    // Takes over the blocks of another arena, as TRecordArena::Adopt.
    void Adopt(TNameArena&& other);
    size_t ReservedBytes() const { return FReservedBytes; }

  private:
    static constexpr size_t kBlockBytes = size_t{2} << 20;
    std::vector<TZeroedBlock> FBlocks;
    size_t FFreeUnits = 0;
    char16_t* FNext = nullptr;
    size_t FReservedBytes = 0;
};

}  // namespace plenova
