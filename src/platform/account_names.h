// The names of this machine's users and groups, looked up once per number
// (a directory service may be slow) and kept for the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plenova {

// The user's login name; none when this machine has no user of that number.
std::optional<std::string> UserNameOf(uint32_t uid);
// The group's name; none when this machine has no group of that number.
std::optional<std::string> GroupNameOf(uint32_t gid);

}  // namespace plenova
