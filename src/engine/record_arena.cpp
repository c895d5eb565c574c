#include "engine/record_arena.h"

#include <algorithm>

namespace plenova {

PMFT_RECORD TRecordArena::NewRecord() {
    if (FUsedInLastBlock == kRecordsPerBlock) {
        // Value-initialisation zeroes the block.
        FBlocks.push_back(std::make_unique<TMFT_RECORD[]>(kRecordsPerBlock));
        FUsedInLastBlock = 0;
    }
    return &FBlocks.back()[FUsedInLastBlock++];
}

void TRecordArena::Clear() {
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FUsedInLastBlock = kRecordsPerBlock;
}

char16_t* TNameArena::Store(std::u16string_view text) {
    const size_t need = text.size() + 1;
    if (need > FFreeInLastBlock) {
        const size_t units = std::max(need, kUnitsPerBlock);
        FBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
        FNext = FBlocks.back().get();
        FFreeInLastBlock = units;
        FReservedUnits += units;
    }
    char16_t* name = FNext;
    std::copy(text.begin(), text.end(), name);
    name[text.size()] = u'\0';
    FNext += need;
    FFreeInLastBlock -= need;
    return name;
}

void TNameArena::Clear() {
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FFreeInLastBlock = 0;
    FNext = nullptr;
    FReservedUnits = 0;
}

}  // namespace plenova
