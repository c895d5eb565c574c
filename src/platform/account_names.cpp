/*
 * Finds user and group names by number in the system's account databases and keeps each answer for
 * the life of the process. A missing or failed entry is kept as well, so an account added later
 * stays nameless until a restart.
 */
#include "platform/account_names.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace plenova {

namespace {

using TNameCache = std::unordered_map<uint32_t, std::optional<std::string>>;

// Calls lookup with a buffer that grows while the entry does not fit.
template <class Entry, class Lookup>
std::optional<std::string> LookUpName(Lookup lookup, char* Entry::*name) {
    std::vector<char> buffer(1024);
    Entry entry{};
    Entry* found = nullptr;
    while (true) {
        const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            // Doubles from 1,024 bytes to at most 1 MiB; an entry too large even for that counts
            // as having no name.
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found) return std::nullopt;
        // The name points into buffer, so it is copied before that goes.
        return std::string(found->*name);
    }
}

// Each lambda type gets its own instance and so its own mutex: a cache must be used from one call
// site only.
template <class Resolve>
std::optional<std::string> Cached(TNameCache& cache, uint32_t id, Resolve resolve) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, resolve()).first;
    return it->second;
}

}  // namespace

std::optional<std::string> UserNameOf(uint32_t uid) {
    static TNameCache cache;
    return Cached(cache, uid, [uid] {
        return LookUpName<passwd>(
            [uid](passwd* e, char* b, size_t n, passwd** r) { return getpwuid_r(uid, e, b, n, r); },
            &passwd::pw_name);
    });
}

std::optional<std::string> GroupNameOf(uint32_t gid) {
    static TNameCache cache;
    return Cached(cache, gid, [gid] {
        return LookUpName<group>(
            [gid](group* e, char* b, size_t n, group** r) { return getgrgid_r(gid, e, b, n, r); },
            &group::gr_name);
    });
}

}  // namespace plenova
