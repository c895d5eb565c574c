/*
 * Checks the texts for sizes, percentages, counts, dates and attributes. Most tests pass a
 * TSizeFormat or a locale with a value and compare the whole text, so separators and unit words
 * are covered as well. The date test first sets the process's time zone, because the conversion
 * from UTC depends on it.
 */
#include "views/size_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace plenova {
namespace {

// Names the locale outright, so the expected texts do not depend on the language of the machine.
TSizeFormat English(TSizeUnit unit = TSizeUnit::Dynamic, int decimals = 1) {
    TSizeFormat f;
    f.unit = unit;
    f.TreeDecimals = decimals;
    f.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return f;
}

TEST(SizeFormat, UnitsAndDecimals) {
    struct Case {
        uint64_t bytes;
        TSizeUnit unit;
        int decimals;
        const char* text;
    };
    // Dynamic picks the unit from the exact byte count and rounds afterwards: one byte below 1 MB
    // is 1023.999 KB, stays in KB and reads 1,024.0. TB is the largest unit here, so 2^64 - 1
    // bytes becomes 2^24 TB. A fixed KB or GB keeps its unit and decimals even for zero.
    const Case cases[] = {
        {0, TSizeUnit::Dynamic, 1, "0"},
        {1, TSizeUnit::Dynamic, 1, "1 Bytes"},
        {1023, TSizeUnit::Dynamic, 1, "1,023 Bytes"},
        {1024, TSizeUnit::Dynamic, 1, "1.0 KB"},
        {(1u << 20) - 1, TSizeUnit::Dynamic, 1, "1,024.0 KB"},
        {1ull << 40, TSizeUnit::Dynamic, 1, "1.0 TB"},
        {1536ull << 20, TSizeUnit::Dynamic, 2, "1.50 GB"},
        {5'000'000, TSizeUnit::Bytes, 1, "5,000,000"},
        {0, TSizeUnit::Bytes, 1, "0"},
        {0, TSizeUnit::GB, 0, "0 GB"},
        {3ull << 40, TSizeUnit::GB, 0, "3,072 GB"},
        {0, TSizeUnit::KB, 1, "0.0 KB"},
        {UINT64_MAX, TSizeUnit::Dynamic, 1, "16,777,216.0 TB"},  // stays positive
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSize(c.bytes, English(c.unit, c.decimals)).toStdString(), c.text)
            << c.bytes;

    TSizeFormat german = English();
    german.locale = QLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(FormatSize(1536ull << 20, german).toStdString(), "1,5 GB");
    EXPECT_EQ(FormatSize(1023, german).toStdString(), "1.023 Bytes");
    // Receives the unit word and must hand back words that it does not translate.
    german.translate = [](const QString& word) {
        return word == "Bytes" ? QStringLiteral("Byte") : word;
    };
    EXPECT_EQ(FormatSize(12, german).toStdString(), "12 Byte");
}

TEST(SizeFormat, PercentagesCountsAndDecimals) {
    EXPECT_EQ(PercentText(12.344, English(TSizeUnit::Dynamic, 2)).toStdString(), "12.34 %");
    EXPECT_EQ(HeaderPercentText(12.344, English(TSizeUnit::Dynamic, 2)).toStdString(), "(12.34%)");
    EXPECT_EQ(PercentText(12345.6, English()).toStdString(), "12345.6 %");  // never grouped
    // A whole of zero gives 0 instead of a division by zero.
    EXPECT_EQ(Percentage(5, 0), 0);
    EXPECT_DOUBLE_EQ(Percentage(1, 4), 25);
    EXPECT_EQ(CountText(1234567, QLocale(QLocale::English, QLocale::UnitedStates)).toStdString(),
              "1,234,567");
    EXPECT_EQ(CountText(1234567, QLocale(QLocale::German, QLocale::Germany)).toStdString(),
              "1.234.567");
    // A value out of range falls back to 1, not to the nearest limit: 5 gives 1 as well.
    EXPECT_EQ(ClampTreeDecimals(3), 3);
    EXPECT_EQ(ClampTreeDecimals(-1), 1);
    EXPECT_EQ(ClampTreeDecimals(5), 1);
}

TEST(SizeFormat, DatesInLocalTime) {
    // In Europe/Berlin (as CTest runs every test): 2024-07-01 10:00 UTC is 12:00
    // there (summer time), 2024-01-15 10:00 UTC is 11:00.
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // Dates count in days, so 1e-9 is less than a tenth of a millisecond.
    EXPECT_NEAR(UtcToLocalDateTime(EncodeDateTime({2024, 7, 1, 10, 0, 0, 0})),
                EncodeDateTime({2024, 7, 1, 12, 0, 0, 0}), 1e-9);
    EXPECT_NEAR(UtcToLocalDateTime(EncodeDateTime({2024, 1, 15, 10, 0, 0, 0})),
                EncodeDateTime({2024, 1, 15, 11, 0, 0, 0}), 1e-9);
    EXPECT_EQ(UtcToLocalDateTime(0.75), 0);  // day 0: no date
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(DateText(0.5, english), QString());
    EXPECT_EQ(DateText(EncodeDateTime({2024, 1, 15, 10, 4, 5, 0}), english).toStdString(),
              "1/15/24 11:04:05 AM");
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(DateText(EncodeDateTime({2024, 1, 15, 10, 4, 5, 0}), german).toStdString(),
              "15.01.24 11:04:05");
}

TEST(SizeFormat, AttributeLetters) {
    // 0x827 is 0x1 + 0x2 + 0x4 + 0x20 + 0x800, one letter for each bit in rising order. 0x10 has
    // no letter, and D comes from 0x40.
    EXPECT_EQ(AttributeLetters(0x827).toStdString(), "RHSAC");
    EXPECT_EQ(AttributeLetters(0x10).toStdString(), "");
    EXPECT_EQ(AttributeLetters(0x40).toStdString(), "D");
}

}  // namespace
}  // namespace plenova
