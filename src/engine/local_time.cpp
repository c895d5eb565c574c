#include "engine/local_time.h"

#include <array>
#include <cmath>
#include <ctime>

namespace plenova {

namespace {

// Offsets are cached per day: a day whose first and last second have the
// same offset holds no clock change.
constexpr int64_t kSecondsPerBucket = 86400;

std::optional<int64_t> OffsetAt(int64_t unixSeconds) {
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return std::nullopt;
    return static_cast<int64_t>(local.tm_gmtoff);
}

// The offset from UTC in force at a moment.
std::optional<int64_t> CachedOffset(int64_t unixSeconds) {
    struct Entry {
        int64_t bucket = INT64_MIN;
        int64_t offset = 0;
    };
    thread_local std::array<Entry, 4096> cache;
    const int64_t bucket = unixSeconds >= 0 ? unixSeconds / kSecondsPerBucket
                                            : -((-unixSeconds - 1) / kSecondsPerBucket) - 1;
    Entry& entry = cache[static_cast<uint64_t>(bucket) % cache.size()];
    if (entry.bucket == bucket) return entry.offset;
    const auto first = OffsetAt(bucket * kSecondsPerBucket);
    const auto last = OffsetAt(bucket * kSecondsPerBucket + kSecondsPerBucket - 1);
    if (!first || !last) return std::nullopt;
    if (*first != *last) return OffsetAt(unixSeconds);
    entry = {bucket, *first};
    return *first;
}

// Whole seconds of a date and the fraction left over.
struct TSplitDate {
    int64_t seconds;
    double fraction;  // in days
};

std::optional<TSplitDate> Split(TDateTime date) {
    const double unix = DateTimeToUnixTime(date);
    if (!std::isfinite(unix) || std::fabs(unix) > 1e15) return std::nullopt;
    const double whole = std::floor(unix);
    return TSplitDate{static_cast<int64_t>(whole), (unix - whole) / kSecondsPerDay};
}

}  // namespace

std::optional<TDateTime> UtcToLocalTime(TDateTime utc) {
    const auto split = Split(utc);
    if (!split) return std::nullopt;
    const auto offset = CachedOffset(split->seconds);
    if (!offset) return std::nullopt;
    return UnixTimeToDateTime(split->seconds + *offset) + split->fraction;
}

std::optional<TDateTime> LocalToUtcTime(TDateTime local) {
    const auto split = Split(local);
    if (!split) return std::nullopt;
    const int64_t wall = split->seconds;
    // Two steps settle on the offset in force at the result for every
    // ordinary time; a skipped time keeps the second guess.
    const auto guessOffset = CachedOffset(wall);
    if (!guessOffset) return std::nullopt;
    const auto offset = CachedOffset(wall - *guessOffset);
    if (!offset) return std::nullopt;
    return UnixTimeToDateTime(wall - *offset) + split->fraction;
}

TDateTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec, 0});
}

}  // namespace plenova
