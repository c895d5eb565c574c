/*
 * Reads and writes the rows of a result file: a quoted path followed by separated fields. The file
 * name's ending decides the separator, which ParseResultRow then uses to split a row. The number
 * and date parsers each turn one such field into a value. AppendQuoted doubles the quotes inside a
 * text, and ParseResultRow undoes that for the path.
 */
#include "engine/result_file_format.h"

namespace plenova {

char ResultFileSeparator(std::u16string_view fileName) {
    if (fileName.size() < 4) return ',';
    const std::u16string_view ext = fileName.substr(fileName.size() - 4);
    // Only ASCII letters are folded, so "list.TSV" gives a tab as "list.tsv" does.
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    const bool tsv =
        ext[0] == u'.' && lower(ext[1]) == u't' && lower(ext[2]) == u's' && lower(ext[3]) == u'v';
    return tsv ? '\t' : ',';
}

std::string SkippedRowsText(int64_t rows) {
    return std::to_string(rows) + (rows == 1 ? " row" : " rows") + " without a path skipped";
}

// Position 0 is taken to be the opening quote and is not looked at. In "a""b",5 the pair at 2 and
// 3 is passed over and the result is 5. An empty row, or one whose quote stays open, gives npos.
size_t ClosingQuote(std::string_view row) {
    for (size_t i = 1; i < row.size(); ++i) {
        if (row[i] != '"') continue;
        if (i + 1 < row.size() && row[i + 1] == '"') {
            ++i;  // a doubled quote stands for one
            continue;
        }
        return i;
    }
    return std::string_view::npos;
}

namespace {

// A field starting with a quote runs to its closing quote; the separator
// after that ends it.
size_t FieldEnd(std::string_view rest, size_t start, char separator) {
    // A quoted field may contain the separator, so the search starts after its closing quote.
    // Without a closing quote, the first separator ends the field.
    size_t from = start;
    if (start < rest.size() && rest[start] == '"') {
        const size_t close = ClosingQuote(rest.substr(start));
        if (close != std::string_view::npos) from = start + close + 1;
    }
    const size_t end = rest.find(separator, from);
    return end == std::string_view::npos ? rest.size() : end;
}

}  // namespace

bool ParseResultRow(std::string_view row, char separator, TResultRow& out) {
    out.path = {};
    out.fields.clear();
    const size_t close = ClosingQuote(row);
    if (close == std::string_view::npos) return false;
    const std::string_view quoted = row.substr(1, close - 1);
    if (quoted.find('"') == std::string_view::npos) {
        out.path = quoted;
    } else {
        out.unescaped.clear();
        // ClosingQuote stops at the first quote that is not doubled, so each quote found here has
        // its partner right after it.
        for (size_t i = 0; i < quoted.size(); ++i) {
            out.unescaped.push_back(quoted[i]);
            if (quoted[i] == '"') ++i;  // the second of a doubled pair
        }
        out.path = out.unescaped;
    }
    // The fields follow the closing quote and one separator.
    if (close + 2 > row.size()) return true;
    // A row that ends in a separator gets an empty last field: "a", yields one empty field, while
    // "a" alone yields none.
    const std::string_view rest = row.substr(close + 2);
    size_t start = 0;
    while (true) {
        const size_t end = FieldEnd(rest, start, separator);
        out.fields.push_back(rest.substr(start, end - start));
        if (end >= rest.size()) break;
        start = end + 1;
    }
    return true;
}

void AppendQuoted(std::string& out, std::string_view bytes) {
    out.push_back('"');
    if (bytes.find('"') == std::string_view::npos) {
        out.append(bytes);
    } else {
        for (char c : bytes) {
            out.push_back(c);
            if (c == '"') out.push_back('"');
        }
    }
    out.push_back('"');
}

uint64_t ParseResultNumber(std::string_view field) {
    // UINT64_MAX has 20 digits. Empty, overlong, non-digit and overflowing input all give 0, which
    // a caller cannot tell from a real zero.
    if (field.empty() || field.size() > 20) return 0;
    uint64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return 0;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap unnoticed.
        if (value > (UINT64_MAX - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<TCivilDateTime> ParseResultDate(std::string_view field) {
    // Reads digits at a fixed position; a missing or non-digit character makes the whole part 0.
    // Year, month and day are then refused below, but a time part passes as 0, so "2024-02-29"
    // alone is midnight of that day.
    auto digits = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (i >= field.size() || field[i] < '0' || field[i] > '9') return 0;
            value = value * 10 + (field[i] - '0');
        }
        return value;
    };
    TCivilDateTime c{
        digits(0, 4), digits(5, 2), digits(8, 2), digits(11, 2), digits(14, 2), digits(17, 2), 0};
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (c.year < 1 || c.month < 1 || c.month > 12 || c.day < 1 || c.hour > 23 || c.minute > 59 ||
        c.second > 59)
        return std::nullopt;
    // Century years are leap only when divisible by 400: February has 29 days in 2000 but 28 in
    // 1900.
    const bool leap = (c.year % 4 == 0 && c.year % 100 != 0) || c.year % 400 == 0;
    const int days = kDaysInMonth[c.month - 1] + (c.month == 2 && leap ? 1 : 0);
    if (c.day > days) return std::nullopt;
    return c;
}

}  // namespace plenova
