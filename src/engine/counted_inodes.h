// The files with several names a scan has counted already, by device and
// inode: the first name of a file counts its allocation, the others only
// their size. Keyed by the exact pair, so two files never share a count.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <utility>

namespace plenova {

class TCountedInodes {
  public:
    // True the first time a (device, inode) is seen.
    bool FirstName(uint64_t device, uint64_t inode) { return FSeen.insert({device, inode}).second; }

  private:
    struct THash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& key) const {
            return static_cast<size_t>((key.first * 0x9E3779B97F4A7C15ull) ^ key.second);
        }
    };
    std::unordered_set<std::pair<uint64_t, uint64_t>, THash> FSeen;
};

}  // namespace plenova
