// Block allocators for the records and names of one store. Records are never
// moved and are released all at once when the store is cleared, so they are
// carved out of large blocks instead of being allocated one by one.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/mft_record.h"

namespace plenova {

class TRecordArena {
  public:
    // A zeroed record that stays valid until Clear().
    PMFT_RECORD NewRecord();
    // Frees every block.
    void Clear();
    size_t ReservedBytes() const { return FBlocks.size() * kRecordsPerBlock * sizeof(TMFT_RECORD); }

  private:
    static constexpr size_t kRecordsPerBlock = 8192;
    std::vector<std::unique_ptr<TMFT_RECORD[]>> FBlocks;
    size_t FUsedInLastBlock = kRecordsPerBlock;
};

class TNameArena {
  public:
    // A NUL-terminated copy of the text that stays valid until Clear().
    char16_t* Store(std::u16string_view text);
    void Clear();
    size_t ReservedBytes() const { return FReservedUnits * sizeof(char16_t); }

  private:
    static constexpr size_t kUnitsPerBlock = 128 * 1024;
    std::vector<std::unique_ptr<char16_t[]>> FBlocks;
    size_t FFreeInLastBlock = 0;
    char16_t* FNext = nullptr;
    size_t FReservedUnits = 0;
};

}  // namespace plenova
