// Names of the files an export writes.
#pragma once

#include <string>
#include <string_view>

#include "engine/date_time.h"

namespace plenova {

// Every "%d" (any case) becomes the start's local date "yyyymmdd" and every
// "%t" its local time "hhnnss". start is a local date.
std::u16string ExpandFileNameTemplate(std::u16string_view name, TDateTime localStart);

// The n-th further file of an export: "_" + n before the extension
// (result.csv, result_1.csv, ...).
std::u16string NumberedFileName(std::u16string_view name, int n);

}  // namespace plenova
