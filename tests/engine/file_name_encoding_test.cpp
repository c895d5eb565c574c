/*
 * Checks that file names, which are plain byte strings, survive the way to UTF-16 and back. Valid
 * UTF-8 is decoded as usual; each byte outside a valid sequence becomes the unit 0xDC00 plus the
 * byte, so 0xFF gives 0xDCFF, and the way back restores it.
 */
#include "engine/file_name_encoding.h"

#include <gtest/gtest.h>

#include <random>

namespace plenova {
namespace {

TEST(FileNameEncoding, ValidUtf8ConvertsNormally) {
    EXPECT_EQ(BytesToUtf16("plain.txt"), u"plain.txt");
    EXPECT_EQ(BytesToUtf16("caf\xC3\xA9"), u"café");
    EXPECT_EQ(BytesToUtf16("\xE6\x96\x87"), u"文");
    EXPECT_EQ(BytesToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(Utf16ToBytes(u"café \U0001F600"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
}

TEST(FileNameEncoding, InvalidBytesBecomeEscapeUnits) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string text;
    };
    // Such a unit is a low surrogate standing alone, which valid UTF-8 never produces. Encoded
    // surrogates must therefore be escaped byte by byte, or two different names could give the
    // same text.
    const Case cases[] = {
        {"lone high byte", "a\xFF", u"a\xDCFF"},
        {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"truncated sequence", "\xE6\x96", u"\xDCE6\xDC96"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"latin-1 name", "caf\xE9", u"caf\xDCE9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BytesToUtf16(c.bytes), c.text) << c.what;
        EXPECT_EQ(Utf16ToBytes(c.text), c.bytes) << c.what;
    }
}

TEST(FileNameEncoding, AnyByteStringRoundTrips) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> highByte(0x80, 0xFF);
    for (int i = 0; i < 20000; ++i) {
        // Length 0 is drawn too, so the empty name is covered.
        std::string bytes(length(rng), '\0');
        // Half the strings are dense in high bytes, where valid and invalid
        // sequences meet.
        for (auto& b : bytes)
            b = static_cast<char>(i % 2 ? byte(rng) : highByte(rng));
        ASSERT_EQ(Utf16ToBytes(BytesToUtf16(bytes)), bytes);
    }
}

}  // namespace
}  // namespace plenova
