// The filter language: text to TFilters_AND.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "filter/filter_types.h"

namespace plenova {

// " | ", " |" and "| " become "|".
std::u16string NormaliseSeparators(std::u16string_view text);

// Position of the first c outside double quotes, looking at every character
// but the last; nullopt when there is none.
std::optional<size_t> FindOutsideQuotes(char16_t c, std::u16string_view text);

// Fills filters from text. fullpath is in/out: a term naming a path sets it,
// and it stays set for later parses that share the variable.
void ParseFilter(std::u16string_view text, TFilters_AND& filters, bool& fullpath);

// Recognises the comparison forms (sizes, dates, lengths, duplicates and the
// =folders/=files/=dups flags); true when the term is a comparison.
bool ParseComparison(std::u16string_view term, TFilterItem& item);

void ClearFilters(TFilters_AND& filters);

// True when the text has a term selecting folders (=folders) that is not negated.
bool FoldersOnlyFilterActive(std::u16string_view text, bool matchEntirePath);

// The local day number of now, and the local time offset taken at start.
int32_t LocalToday();
double LocalTimeOffsetDays();

}  // namespace plenova
