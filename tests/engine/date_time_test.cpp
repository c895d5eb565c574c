/*
 * Checks the conversions between Unix seconds, 100-nanosecond file times, calendar fields and a
 * floating-point count of days. One instant goes through both integer conversions, is decoded to
 * fields and encoded back, so a wrong epoch or unit on one path shows against the other.
 */
#include "engine/date_time.h"

#include <gtest/gtest.h>

namespace plenova {
namespace {

TEST(DateTime, EpochsLandOnTheirDays) {
    EXPECT_DOUBLE_EQ(UnixTimeToDateTime(0), 25569.0);
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(0), -109205.0);
    // 1601-01-01 + 109205 days is the day-scale origin 1899-12-30.
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(109205ull * 864000000000ull), 0.0);
}

TEST(DateTime, UnixAndFileTimesAgreeOnTheSameInstant) {
    // 2021-03-04 05:06:07.5 UTC
    const int64_t unix = 1614834367;
    // 11644473600 is the 134774 days from 1601 to 1970 in seconds; 5000000 ticks of 100 ns are the
    // same half second as the 500000000 ns below.
    const uint64_t fileTime =
        (static_cast<uint64_t>(unix) + 11644473600ull) * 10000000ull + 5000000;
    const TDateTime a = UnixTimeToDateTime(unix, 500000000);
    const TDateTime b = FileTimeToDateTime(fileTime);
    // 1e-9 days is under 0.1 ms, finer than the millisecond field.
    EXPECT_NEAR(a, b, 1e-9);
    const TCivilDateTime c = DecodeDateTime(a);
    EXPECT_EQ(c.year, 2021);
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.day, 4);
    EXPECT_EQ(c.hour, 5);
    EXPECT_EQ(c.minute, 6);
    EXPECT_EQ(c.second, 7);
    EXPECT_EQ(c.millisecond, 500);
    EXPECT_NEAR(EncodeDateTime(c), a, 1e-9);
    EXPECT_DOUBLE_EQ(DateTimeToUnixTime(a), 1614834367.5);
}

TEST(DateTime, BeforeNineteenSeventyAndLeapDays) {
    const TDateTime d = UnixTimeToDateTime(-86400 * 365);  // 1969-01-01
    const TCivilDateTime c = DecodeDateTime(d);
    EXPECT_EQ(c.year, 1969);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.day, 1);
    const TCivilDateTime leap = DecodeDateTime(EncodeDateTime({2024, 2, 29, 23, 59, 59, 999}));
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
    EXPECT_EQ(leap.second, 59);
    EXPECT_EQ(leap.millisecond, 999);
}

}  // namespace
}  // namespace plenova
