#include "engine/owner_ids.h"

#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace plenova {

namespace {

constexpr size_t kCapacity = 65536;

// Indexes are handed out under the lock and never change; a number is
// written before the count that publishes it, so readers need no lock.
struct TOwnerTable {
    std::mutex lock;
    std::unordered_map<uint32_t, uint16_t> indexOf;
    std::array<uint32_t, kCapacity> ids{};
    std::atomic<uint32_t> count{1};  // index 0 is kNoOwnerIndex
};

TOwnerTable& Table() {
    static TOwnerTable table;
    return table;
}

}  // namespace

uint16_t OwnerIndexOf(uint32_t id) {
    // The entries of one folder mostly share their owner and their group,
    // asked for in turn: the last two answers of this thread spare the lock.
    struct TRecent {
        uint32_t id = 0;
        uint16_t index = kNoOwnerIndex;
    };
    thread_local TRecent recent[2];
    thread_local unsigned older = 0;
    for (const TRecent& r : recent)
        if (r.index != kNoOwnerIndex && r.id == id) return r.index;
    TOwnerTable& table = Table();
    std::lock_guard guard(table.lock);
    uint16_t index = kNoOwnerIndex;
    if (auto it = table.indexOf.find(id); it != table.indexOf.end()) {
        index = it->second;
    } else {
        const uint32_t next = table.count.load(std::memory_order_relaxed);
        if (next >= kCapacity) return kNoOwnerIndex;
        index = static_cast<uint16_t>(next);
        table.ids[next] = id;
        table.indexOf.emplace(id, index);
        table.count.store(next + 1, std::memory_order_release);
    }
    recent[older] = {id, index};
    older ^= 1;
    return index;
}

std::optional<uint32_t> OwnerIdAt(uint16_t index) {
    const TOwnerTable& table = Table();
    if (index == kNoOwnerIndex || index >= table.count.load(std::memory_order_acquire))
        return std::nullopt;
    return table.ids[index];
}

}  // namespace plenova
