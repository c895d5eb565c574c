// The one conversion between file-system bytes and the UTF-16 names the
// stores hold. Valid UTF-8 converts normally; every byte that is not part of
// valid UTF-8 becomes the lone unit U+DC80 + byte, and converts back to that
// same byte, so any byte string round-trips exactly.
#pragma once

#include <string>
#include <string_view>

namespace plenova {

void AppendBytesAsUtf16(std::string_view bytes, std::u16string& out);
void AppendUtf16AsBytes(std::u16string_view text, std::string& out);

inline std::u16string BytesToUtf16(std::string_view bytes) {
    std::u16string out;
    AppendBytesAsUtf16(bytes, out);
    return out;
}

inline std::string Utf16ToBytes(std::u16string_view text) {
    std::string out;
    AppendUtf16AsBytes(text, out);
    return out;
}

}  // namespace plenova
