/*
 * Turns the bytes of a compiled gettext catalogue into a hash map from English text to
 * translation. Load reads the file into memory and hands it to Parse, which checks the header
 * words, then the extent of both string tables, then each pair of texts. The first check that
 * fails ends the work with its reason in failure, so a caller never receives a partly filled
 * catalogue. Find only looks into the finished map.
 */
#include "app/message_catalogue.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace plenova {

namespace {

// Read in the host's byte order, the first word equals this when the file was written in the same
// order, and the byte-reversed form below when it was not.
constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kSwappedMagic = 0xde120495;
constexpr size_t kHeaderBytes = 28;
constexpr std::streamoff kMaxFileBytes = std::streamoff{64} << 20;

// Reverses the four bytes: 0x950412de becomes 0xde120495.
uint32_t Swap(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// Decodes each sequence and checks it, not just its bit patterns. E2 82 AC has two continuation
// bytes: cp starts as 0x2, becomes 0x82, then 0x20AC, which is at least 0x800 and so accepted.
// Empty text passes.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t more;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07;
        } else {
            return false;
        }
        for (size_t k = 1; k <= more; ++k) {
            if (i + k >= text.size()) return false;
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 that a two-byte form must reach, so it is refused
        // here.
        if (cp < kLeast[more] || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) return false;
        i += more + 1;
    }
    return true;
}

// The charset a catalogue's header names ("" when it names none).
std::string HeaderCharset(std::string_view header) {
    // The result is in upper case, so "charset=utf-8\n" gives "UTF-8" and Parse needs one
    // comparison only.
    const size_t at = header.find("charset=");
    if (at == std::string_view::npos) return {};
    std::string_view rest = header.substr(at + 8);
    rest = rest.substr(0, rest.find_first_of(" \t\r\n;"));
    std::string charset(rest);
    for (char& c : charset)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return charset;
}

}  // namespace

std::optional<TMessageCatalogue> TMessageCatalogue::Parse(std::string_view bytes,
                                                          std::string& failure) {
    // The copy through memcpy allows any alignment. Nothing is checked here: the four bytes at the
    // offset must already be known to lie in the file.
    auto word = [&](size_t at, bool swapped) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return swapped ? Swap(v) : v;
    };
    if (bytes.size() < kHeaderBytes) {
        failure = "too short for a message catalogue";
        return std::nullopt;
    }
    const uint32_t magic = word(0, false);
    if (magic != kMagic && magic != kSwappedMagic) {
        failure = "not a message catalogue";
        return std::nullopt;
    }
    const bool swapped = magic == kSwappedMagic;
    // The upper half is the major revision. 0 and 1 are accepted with any minor revision.
    if ((word(4, swapped) >> 16) > 1) {
        failure = "a message catalogue of an unknown revision";
        return std::nullopt;
    }
    // Widened to 64 bits so that the sums below cannot wrap: a count of 0x20000000 times 8 would
    // be 0 in 32 bits and pass the check.
    const uint64_t count = word(8, swapped);
    const uint64_t originals = word(12, swapped), translations = word(16, swapped);
    const uint64_t size = bytes.size();
    if (originals + count * 8 > size || translations + count * 8 > size) {
        failure = "its tables lie beyond the end of the file";
        return std::nullopt;
    }
    // One string of a table, checked to lie within the file.
    auto text = [&](uint64_t table, uint64_t i, std::string_view& out) {
        // A table entry is eight bytes, the length first and then the offset.
        const uint64_t length = word(static_cast<size_t>(table + i * 8), swapped);
        const uint64_t offset = word(static_cast<size_t>(table + i * 8 + 4), swapped);
        if (offset + length > size) return false;
        out = bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
        return true;
    };
    TMessageCatalogue catalogue;
    bool utf8Declared = false;
    for (uint64_t i = 0; i < count; ++i) {
        std::string_view english, translated;
        if (!text(originals, i, english) || !text(translations, i, translated)) {
            failure = "a text lies beyond the end of the file";
            return std::nullopt;
        }
        if (english.empty()) {  // the header
            // The header can stand at any index, so the result is judged only after the loop.
            utf8Declared = HeaderCharset(translated) == "UTF-8";
            continue;
        }
        if (!IsUtf8(english) || !IsUtf8(translated)) {
            failure = "a text is not UTF-8";
            return std::nullopt;
        }
        // Plural entries: the singular is the key, the first form its text.
        english = english.substr(0, english.find('\0'));
        // The cut comes after the UTF-8 check, so a bad later plural form still refuses the
        // catalogue.
        translated = translated.substr(0, translated.find('\0'));
        // An untranslated entry is left out, so Find returns nullptr for it. Of duplicate keys the
        // first stays.
        if (!translated.empty()) catalogue.FMessages.emplace(english, translated);
    }
    // A catalogue with no header entry, or with no entries at all, also ends here.
    if (!utf8Declared) {
        failure = "the catalogue does not declare the UTF-8 character set";
        return std::nullopt;
    }
    return catalogue;
}

std::optional<TMessageCatalogue> TMessageCatalogue::Load(const std::string& path,
                                                         std::string& failure) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failure = "cannot be read";
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0 || length > kMaxFileBytes) {
        failure = "larger than a message catalogue can be";
        return std::nullopt;
    }
    in.seekg(0);
    std::string bytes(static_cast<size_t>(length), '\0');
    // A file that became shorter since its length was taken fails this read.
    if (!in.read(bytes.data(), length)) {
        failure = "cannot be read";
        return std::nullopt;
    }
    return Parse(bytes, failure);
}

// The pointer leads into the map, so it must not outlive the catalogue.
const std::string* TMessageCatalogue::Find(std::string_view english) const {
    const auto it = FMessages.find(english);
    return it == FMessages.end() ? nullptr : &it->second;
}

}  // namespace plenova
