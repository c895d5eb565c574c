// Dates as the whole program holds them: days since 1899-12-30 00:00 as a
// 64-bit float, always in UTC. Local time is applied only for display, export
// and date filters.
#pragma once

#include <cstdint>

namespace plenova {

using TDateTime = double;

inline constexpr double kSecondsPerDay = 86400.0;
// Day number of 1970-01-01 and of 1601-01-01 on the 1899-12-30 scale.
inline constexpr double kUnixEpochDay = 25569.0;
inline constexpr double kFileTimeEpochDay = -109205.0;
inline constexpr double kFileTimeTicksPerDay = 864000000000.0;  // 100 ns ticks

// Unix time (seconds and nanoseconds since 1970-01-01 UTC) to a date.
TDateTime UnixTimeToDateTime(int64_t seconds, uint32_t nanoseconds = 0);

// Seconds since 1970-01-01 UTC, rounded to the nearest millisecond.
double DateTimeToUnixTime(TDateTime date);

// NTFS file time (100 ns intervals since 1601-01-01 UTC) to a date.
TDateTime FileTimeToDateTime(uint64_t fileTime);

// An NTFS time stamp as the record decoder stores it: times that do not
// convert (beyond the signed 64-bit range) give 1601-01-01 00:00.
TDateTime FileTimeToDate(uint64_t fileTime);

struct TCivilDateTime {
    int year, month, day, hour, minute, second, millisecond;
};

// Calendar form of a date (no time-zone change), millisecond precision.
TCivilDateTime DecodeDateTime(TDateTime date);
TDateTime EncodeDateTime(const TCivilDateTime& civil);

}  // namespace plenova
