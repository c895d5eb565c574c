// Sums of sizes that stop at the largest value instead of wrapping around:
// a result file with two files of 2^63 bytes must total 16 EiB, not 0.
// Every total of sizes (folders, selections, extensions, sources) adds
// through these.
#pragma once

#include <cstdint>
#include <limits>

namespace plenova {

inline constexpr uint64_t kSaturatedSize = std::numeric_limits<uint64_t>::max();

constexpr uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kSaturatedSize : sum;
}

constexpr void AddSaturating(uint64_t& total, uint64_t value) {
    total = SaturatingAdd(total, value);
}

// A subtree total less a part already counted elsewhere; a total that
// stopped at the largest value stays there (its true value is unknown).
constexpr uint64_t SaturatedLess(uint64_t total, uint64_t part) {
    return total == kSaturatedSize ? total : total - part;
}

}  // namespace plenova
