// The global name-fold table: one 16-bit value per UTF-16 code unit. Two units
// compare equal when their values are equal and names order by these values,
// which makes every name comparison, sort and filter independent of letter
// case and of the common Latin accents.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plenova {

inline constexpr size_t kFoldTableEntries = 65536;
inline constexpr size_t kFoldTableBytes = kFoldTableEntries * 2;  // size of upcase.dat
using TFoldTable = std::array<uint16_t, kFoldTableEntries>;

// The table in force. Replacements swap a pointer, so a reader always sees one
// whole table; tables once published stay valid for the life of the process.
const uint16_t* NameFoldTable();

// Publishes a new table.
void InstallNameFoldTable(const TFoldTable& table);

// Entry c = first code unit of the Unicode upper-case form of c, taken from
// the C library's mapping in a UTF-8 locale that does not depend on the
// user's settings.
TFoldTable BuildUpcaseTable();

// Maps the 51 accented Latin letters to their plain lower-case letter and
// A-Z/a-z to lower case; every other entry keeps its value.
void FoldUpcaseTable(TFoldTable& table);

// Start-up table: the program folder's "upcase.dat" (exactly 131,072 bytes,
// taken unchanged) when present, else BuildUpcaseTable + FoldUpcaseTable.
// programFolder empty = the folder of the running executable.
void InitNameFoldTable(const std::string& programFolder = {});

// Replaces the table with a volume's upper-case data (little-endian 16-bit
// values, at most 65,536 of them; missing entries map to themselves), folded.
void LoadNameFoldTableFromUpcase(std::u16string_view upcase);

// Order of two NUL-terminated names: 0 when equal, negative when a sorts first.
// A missing name sorts before any present one.
int32_t CompareNames(const char16_t* a, const char16_t* b);

// Replaces every unit of the text by its table value.
void FoldText(std::u16string& text);

}  // namespace plenova
