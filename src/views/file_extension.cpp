/*
 * Picks the suffix a name is typed by, stepping back from the last dot over purely numeric
 * suffixes. The result is a view into the caller's name.
 */
#include "views/file_extension.h"

#include <algorithm>

namespace plenova {

namespace {

bool IsNumber(std::u16string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

std::u16string_view ExtensionOf(std::u16string_view name) {
    const size_t last = name.rfind(u'.');
    if (last == std::u16string_view::npos) return {};
    // Back over version numbers to the suffix they version.
    size_t dot = last, end = name.size();
    // In "libc.so.6" the "6" is a number, so dot and end move back to enclose ".so". A dot at 0
    // ends the loop before dot - 1 could wrap.
    while (IsNumber(name.substr(dot + 1, end - dot - 1)) && dot > 0) {
        const size_t before = name.rfind(u'.', dot - 1);
        if (before == std::u16string_view::npos) break;
        end = dot;
        dot = before;
    }
    const std::u16string_view suffix = name.substr(dot + 1, end - dot - 1);
    if (suffix.empty() || IsNumber(suffix)) return name.substr(last);
    return name.substr(dot, end - dot);
}

}  // namespace plenova
