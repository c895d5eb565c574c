#include "engine/date_time.h"

#include <cmath>

namespace plenova {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date, and back
// (Howard Hinnant's civil-calendar algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

}  // namespace

TDateTime UnixTimeToDateTime(int64_t seconds, uint32_t nanoseconds) {
    // Split whole days off first so that the fraction keeps its precision.
    const int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const int64_t rest = seconds - days * 86400;
    return kUnixEpochDay + static_cast<double>(days) +
           (static_cast<double>(rest) + nanoseconds * 1e-9) / kSecondsPerDay;
}

double DateTimeToUnixTime(TDateTime date) {
    const double seconds = (date - kUnixEpochDay) * kSecondsPerDay;
    return std::round(seconds * 1000.0) / 1000.0;
}

TDateTime FileTimeToDateTime(uint64_t fileTime) {
    // One conversion and one multiplication: the double's 53 bits keep file
    // times to about 2 microseconds, finer than the day scale itself holds
    // them around the present (about 1 microsecond).
    return static_cast<double>(fileTime) * (1.0 / kFileTimeTicksPerDay) + kFileTimeEpochDay;
}

TDateTime FileTimeToDate(uint64_t fileTime) {
    // Times beyond the signed range do not convert; they read as 1601-01-01.
    if (fileTime > static_cast<uint64_t>(INT64_MAX)) return kFileTimeEpochDay;
    return FileTimeToDateTime(fileTime);
}

TCivilDateTime DecodeDateTime(TDateTime date) {
    // Round to whole milliseconds before splitting, so 23:59:59.9999 does not
    // come out as second 60.
    const double totalMs = std::round(date * kSecondsPerDay * 1000.0);
    const int64_t msPerDay = 86400000;
    int64_t ms = static_cast<int64_t>(totalMs);
    int64_t days = ms / msPerDay;
    int64_t msOfDay = ms % msPerDay;
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --days;
    }
    TCivilDateTime c{};
    CivilFromDays(days - static_cast<int64_t>(kUnixEpochDay), c.year, c.month, c.day);
    c.hour = static_cast<int>(msOfDay / 3600000);
    c.minute = static_cast<int>(msOfDay / 60000 % 60);
    c.second = static_cast<int>(msOfDay / 1000 % 60);
    c.millisecond = static_cast<int>(msOfDay % 1000);
    return c;
}

TDateTime EncodeDateTime(const TCivilDateTime& c) {
    const int64_t days =
        DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) +
        static_cast<int64_t>(kUnixEpochDay);
    const double ms = ((c.hour * 60.0 + c.minute) * 60.0 + c.second) * 1000.0 + c.millisecond;
    return static_cast<double>(days) + ms / (kSecondsPerDay * 1000.0);
}

}  // namespace plenova
