// The result-file layout shared by the export and the import: separators,
// the quoted path field and its escaping, the fixed date layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date_time.h"

namespace plenova {

// TAB for a name ending in ".tsv" (any case), "," for every other name.
char ResultFileSeparator(std::u16string_view fileName);

// "," + "DRIVECAPACITY" and the other optional titles.
inline constexpr std::string_view kDriveCapacityTitle = "DRIVECAPACITY";

// One row split into its quoted path and the fields after it. A double quote
// inside the path is written doubled; the path may hold line breaks. Fields
// that start with a quote (the split-name fields) run to their closing
// quote, so a separator inside them does not shift later fields.
struct TResultRow {
    std::string_view path;  // bytes, doubled quotes undone: into the row or unescaped
    std::vector<std::string_view> fields;
    std::string unescaped;
};

// False when the row has no closing quote after its first character (titles,
// blank lines, text, a cut-off path). path and fields point into row (or
// into out).
bool ParseResultRow(std::string_view row, char separator, TResultRow& out);

// Position of the quote that closes a path opened at row[0], skipping doubled
// quotes; npos when there is none.
size_t ClosingQuote(std::string_view row);

// Appends bytes as a quoted field: a double quote inside is written doubled.
void AppendQuoted(std::string& out, std::string_view bytes);

// "3 rows without a path skipped": what the import says of the rows it
// left out.
std::string SkippedRowsText(int64_t rows);

// A plain non-negative decimal; 0 for anything else (empty, signs, letters,
// overflow).
uint64_t ParseResultNumber(std::string_view field);

// "yyyy?mm?dd hh?nn?ss" read at fixed positions (non-digits count 0) as a
// calendar date; nullopt for an impossible one.
std::optional<TCivilDateTime> ParseResultDate(std::string_view field);

// The civil date of day 0: written for unknown dates and read back as 0.
inline bool IsZeroResultDate(const TCivilDateTime& c) {
    return c.year == 1899 && c.month == 12 && c.day == 30 && c.hour == 0 && c.minute == 0 &&
           c.second == 0;
}

}  // namespace plenova
