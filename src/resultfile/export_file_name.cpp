/*
 * Builds export file names by string work alone, without looking at the disk: one function fills
 * in a start date and time, the other inserts a part number.
 */
#include "resultfile/export_file_name.h"

#include <cstdio>

namespace plenova {

namespace {

// With year set, 2024, 3, 7 gives "20240307"; without it, 9, 5, 0 gives "090500".
std::u16string Digits(int a, int b, int c, bool year) {
    char text[16];
    std::snprintf(text, sizeof text, year ? "%04d%02d%02d" : "%02d%02d%02d", a, b, c);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

// Goes over the name once, so inserted digits are not scanned again. A "%" at the end or before
// another letter is copied as it stands.
std::u16string ExpandFileNameTemplate(std::u16string_view name, TDateTime localStart) {
    const TCivilDateTime c = DecodeDateTime(localStart);
    const std::u16string date = Digits(c.year, c.month, c.day, true);
    const std::u16string time = Digits(c.hour, c.minute, c.second, false);
    std::u16string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == u'%' && i + 1 < name.size()) {
            const char16_t next = name[i + 1];
            if (next == u'd' || next == u'D' || next == u't' || next == u'T') {
                out += (next == u'd' || next == u'D') ? date : time;
                ++i;
                continue;
            }
        }
        out.push_back(name[i]);
    }
    return out;
}

std::u16string NumberedFileName(std::u16string_view name, int n) {
    const size_t slash = name.find_last_of(u"/\\");
    const size_t dot = name.rfind(u'.');
    // A dot before the last separator belongs to a folder: "a.b/scan" with 2 becomes "a.b/scan_2".
    const bool hasExtension =
        dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash);
    const size_t cut = hasExtension ? dot : name.size();
    const std::string number = "_" + std::to_string(n);
    std::u16string out(name.substr(0, cut));
    out.append(number.begin(), number.end());
    out.append(name.substr(cut));
    return out;
}

}  // namespace plenova
