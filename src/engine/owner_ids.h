// User and group numbers as records keep them: a 16-bit index into one
// table of the numbers seen, shared by every store of the process, so a
// record holds its owner and group in four bytes and records of different
// stores compare by the same numbers.
#pragma once

#include <cstdint>
#include <optional>

namespace plenova {

// The index of no number: the source said nothing, or the table is full.
inline constexpr uint16_t kNoOwnerIndex = 0;

// The index of a user or group number, adding it when it is new; safe from
// any thread. kNoOwnerIndex once 65,535 different numbers are held.
uint16_t OwnerIndexOf(uint32_t id);

// The number an index stands for; none for kNoOwnerIndex or an index never
// handed out.
std::optional<uint32_t> OwnerIdAt(uint16_t index);

}  // namespace plenova
