#include "engine/file_name_encoding.h"

#include <cstdint>
#include <cstring>

namespace plenova {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // byte b (>= 0x80) <-> U+DC00 + b

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at bytes[i], or 0 when the bytes there
// are not valid UTF-8 (overlong forms, surrogates and values above U+10FFFF
// included). The code point is returned through cp.
size_t DecodeUtf8(std::string_view bytes, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const size_t left = bytes.size() - i;
    auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left < 2 || !IsContinuation(at(1))) return 0;
        cp = (char32_t(b0 & 0x1F) << 6) | (at(1) & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3 || !IsContinuation(at(1)) || !IsContinuation(at(2))) return 0;
        if (b0 == 0xE0 && at(1) < 0xA0) return 0;   // overlong
        if (b0 == 0xED && at(1) >= 0xA0) return 0;  // surrogate
        cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(at(1) & 0x3F) << 6) | (at(2) & 0x3F);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4 || !IsContinuation(at(1)) || !IsContinuation(at(2)) || !IsContinuation(at(3)))
            return 0;
        if (b0 == 0xF0 && at(1) < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && at(1) >= 0x90) return 0;  // above U+10FFFF
        cp = (char32_t(b0 & 0x07) << 18) | (char32_t(at(1) & 0x3F) << 12) |
             (char32_t(at(2) & 0x3F) << 6) | (at(3) & 0x3F);
        return 4;
    }
    return 0;
}

}  // namespace

void AppendBytesAsUtf16(std::string_view bytes, std::u16string& out) {
    // Every byte gives at most one unit (four bytes give two), so the text
    // fits in bytes.size() units; writing through a pointer keeps the loop
    // free of capacity checks.
    const size_t start = out.size();
    out.resize(start + bytes.size());
    char16_t* dst = out.data() + start;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            // Names are mostly ASCII: widen eight bytes at a time.
            uint64_t word;
            while (i + 8 <= bytes.size() &&
                   (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
                for (int k = 0; k < 8; ++k)
                    dst[k] = static_cast<unsigned char>(bytes[i + k]);
                dst += 8;
                i += 8;
            }
            if (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) {
                *dst++ = static_cast<unsigned char>(bytes[i]);
                ++i;
            }
            continue;
        }
        char32_t cp = 0;
        const size_t n = DecodeUtf8(bytes, i, cp);
        if (n == 0) {
            *dst++ = static_cast<char16_t>(kEscapeBase + b);
            ++i;
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            *dst++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *dst++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            i += n;
        } else {
            *dst++ = static_cast<char16_t>(cp);
            i += n;
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
}

void AppendUtf16AsBytes(std::u16string_view text, std::string& out) {
    // At most three bytes per unit (a surrogate pair: four for two).
    const size_t start = out.size();
    out.resize(start + 3 * text.size());
    char* dst = out.data() + start;
    auto put = [&dst](uint32_t v) { *dst++ = static_cast<char>(v); };
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t u = text[i];
        if (u < 0x80) {
            put(u);
        } else if (u < 0x800) {
            put(0xC0 | (u >> 6));
            put(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            put(u - kEscapeBase);  // an escaped byte
        } else {
            // Ordinary BMP character; a lone surrogate outside the escape range
            // (possible only in names read from NTFS) takes the same 3-byte form.
            put(0xE0 | (u >> 12));
            put(0x80 | ((u >> 6) & 0x3F));
            put(0x80 | (u & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
}

}  // namespace plenova
