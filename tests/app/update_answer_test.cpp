// What the update check asks and how it reads the answer: strictly, since
// the answer comes from a server.
#include <gtest/gtest.h>

#include "app/update_answer.h"

namespace plenova {
namespace {

// The result is the sign of the first differing part, or no value when a version is malformed,
// which callers must keep apart from 0 for equal.
TEST(UpdateAnswer, VersionsCompareAsDottedNumbers) {
    struct Case {
        const char *a, *b;
        std::optional<int> order;
    };
    // Parts compare as whole numbers, so 4.3 is below 4.25 because 3 < 25. A missing part counts
    // as zero, which makes 1.2 equal 1.2.0. Empty parts, signs, letters and trailing spaces are
    // refused rather than skipped.
    const Case cases[] = {
        {"0.10.0", "0.9.2", 1},  // a decimal reading would say the opposite
        {"0.9", "0.10", -1},
        {"1.2", "1.2.0", 0},
        {"1.2.1", "1.2", 1},
        {"4.3", "4.25", -1},
        {"10", "9", 1},
        {"0.1.0", "0.1.0", 0},
        {"", "0.1", std::nullopt},
        {"1..2", "1", std::nullopt},
        {"1.2.", "1", std::nullopt},
        {".1", "1", std::nullopt},
        {"v1.2", "1", std::nullopt},
        {"<b>9</b>", "1", std::nullopt},
        {"1.2 ", "1", std::nullopt},
        {"-1", "1", std::nullopt},
        {"99999999999", "1", std::nullopt},  // beyond nine digits a part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order);
    }
}

TEST(UpdateAnswer, TheAddressAskedJoinsWithOneSlash) {
    EXPECT_EQ(UpdateRequestAddress("https://updates.example/", "0.1.0", false),
              "https://updates.example/files/plenovaversion.php?ver=0.1.0");
    EXPECT_EQ(UpdateRequestAddress("http://127.0.0.1:8080/base", "0.1.0", true),
              "http://127.0.0.1:8080/base/files/plenovaversion.php?ver=0.1.0&newinstall=1");
    // An unusable base gives an empty address instead of an error: no base, a scheme other than
    // http or https, or a scheme with no host after it.
    for (const char* base : {"", "ftp://host/", "file:///etc/", "javascript:alert(1)", "http://"})
        EXPECT_EQ(UpdateRequestAddress(base, "0.1.0", false), "") << base;
}

TEST(UpdateAnswer, OnlyANewerVersionWithAWebAddressIsOffered) {
    struct Case {
        const char* what;
        std::string body;
        std::optional<std::string> offered;  // the version, when one is
    };
    const std::string info = "INFOURL=https://example.org/news\n";
    // Keys match exactly, so "VERSION " with its space is not VERSION. With "VERSION=9=1" the
    // value is "9=1", which is no version. A repeated key replaces the earlier value even when
    // that loses an offer: 9, then 0.0.1, leaves 0.0.1, older than 0.1.0.
    const Case cases[] = {
        {"newer", "VERSION=0.2\n" + info, "0.2"},
        {"equal", "VERSION=0.1.0\n" + info, std::nullopt},
        {"older", "VERSION=0.0.9\n" + info, std::nullopt},
        {"lower-case key", "version=9\n" + info, std::nullopt},
        {"no INFOURL", "VERSION=9\n", std::nullopt},
        {"INFOURL file:", "VERSION=9\nINFOURL=file:///x\n", std::nullopt},
        {"INFOURL javascript:", "VERSION=9\nINFOURL=javascript:alert(1)\n", std::nullopt},
        {"markup as version", "VERSION=<b>9</b>\n" + info, std::nullopt},
        {"CRLF and a BOM", "\xEF\xBB\xBFVERSION=9\r\nINFOURL=HTTPS://example.org/\r\n", "9"},
        {"no final newline", "INFOURL=http://example.org/\nVERSION=3", "3"},
        {"the last one wins", "VERSION=9\nVERSION=0.0.1\n" + info, std::nullopt},
        {"the last one wins, newer", "VERSION=0.0.1\nVERSION=9\n" + info, "9"},
        {"key before the first =", "VERSION=9=1\n" + info, std::nullopt},
        {"spaces kept", "VERSION = 9\n" + info, std::nullopt},
        {"garbage", std::string("\x00\xff<html>VERSION\n=9\n", 16) + info, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto offer = OfferedUpdate(ParseUpdateAnswer(c.body), "0.1.0");
        EXPECT_EQ(offer ? std::optional<std::string>(offer->version) : std::nullopt, c.offered);
    }
    // Mixes line endings: the carriage return must not stay in the version, and the address must
    // come back without its newline.
    const auto offer = OfferedUpdate(ParseUpdateAnswer("VERSION=1\r\n" + info), "0.1.0");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->infoUrl, "https://example.org/news");
}

// The fraction is the time of day and is rounded down, not towards zero: -0.5 belongs to day -1,
// where a plain integer cast would give 0.
TEST(UpdateAnswer, DayNumbersCountFromTheEpochOf1899) {
    EXPECT_EQ(DayNumber(0.0), 0);
    EXPECT_EQ(DayNumber(46009.99), 46009);  // 2025-12-18, late in the day
    EXPECT_EQ(DayNumber(-0.5), -1);
}

}  // namespace
}  // namespace plenova
