/*
 * Maps zeroed memory from the kernel and carves names out of it. A block owns one mapping and
 * unmaps it when destroyed. Store writes at a moving position in the newest block and opens
 * another when a name does not fit; Adopt hands whole blocks over, so names already stored keep
 * their addresses.
 */
#include "engine/record_arena.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace plenova {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

}  // namespace

TZeroedBlock::TZeroedBlock(size_t bytes)
    : FSize(RoundUp(bytes, bytes < kHugePage ? size_t{4096} : kHugePage)) {
    if (FSize < kHugePage) {
        FData = ::mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (FData == MAP_FAILED) {
            FData = nullptr;
            throw std::bad_alloc();
        }
        return;
    }
    // Map one huge page more than needed and trim, so the block is aligned.
    const size_t mapped = FSize + kHugePage;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    // With start at 5 MiB and a 2 MiB block, 4 MiB are mapped, up to 9 MiB. The block begins at 6
    // MiB, and 1 MiB is unmapped on each side.
    const uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned > start) ::munmap(raw, aligned - start);
    const uintptr_t end = start + mapped;
    if (end > aligned + FSize)
        ::munmap(reinterpret_cast<void*>(aligned + FSize), end - aligned - FSize);
    FData = reinterpret_cast<void*>(aligned);
    ::madvise(FData, FSize, MADV_HUGEPAGE);  // a hint; plain pages work too
}

TZeroedBlock::~TZeroedBlock() {
    if (FData) ::munmap(FData, FSize);
}

TZeroedBlock::TZeroedBlock(TZeroedBlock&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)) {}

// The block held so far goes to other, which frees it in its own destructor.
TZeroedBlock& TZeroedBlock::operator=(TZeroedBlock&& other) noexcept {
    std::swap(FData, other.FData);
    std::swap(FSize, other.FSize);
    return *this;
}

char16_t* TNameArena::Store(std::u16string_view text) {
    const size_t need = text.size() + 1;
    if (need > FFreeUnits) {
        // The rest of the current block is given up. A name longer than the next regular block
        // gets one large enough for it, so no name spans two blocks.
        FBlocks.emplace_back(std::max(need * sizeof(char16_t), NextBlockBytes(FBlocks.size())));
        FNext = static_cast<char16_t*>(FBlocks.back().Data());
        FFreeUnits = FBlocks.back().Size() / sizeof(char16_t);
        FReservedBytes += FBlocks.back().Size();
    }
    char16_t* name = FNext;
    std::copy(text.begin(), text.end(), name);
    name[text.size()] = u'\0';
    FNext += need;
    FFreeUnits -= need;
    return name;
}

void TNameArena::Adopt(TNameArena&& other) {
    PrependBlocks(FBlocks, other.FBlocks);
    FReservedBytes += other.FReservedBytes;
    // The blocks belong to this arena now. With no free units, other's next Store opens a fresh
    // block instead of writing into one it gave away.
    other.FFreeUnits = 0;
    other.FNext = nullptr;
    other.FReservedBytes = 0;
}

void TNameArena::Clear() {
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FFreeUnits = 0;
    FNext = nullptr;
    FReservedBytes = 0;
}

}  // namespace plenova
