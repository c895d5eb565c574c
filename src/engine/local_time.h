// Local wall-clock time by the system's time-zone rules for each date (the
// offset in force at that moment, daylight saving included), for exports
// and imports of result files. Conversions are cached per day, so a
// million dates convert without a million time-zone lookups.
#pragma once

#include <optional>

#include "engine/date_time.h"

namespace plenova {

// The local time of a UTC date; nullopt when the system cannot convert it.
std::optional<TDateTime> UtcToLocalTime(TDateTime utc);

// The UTC date whose local time is local. A local time that does not exist
// (skipped by a clock change) gives the moment the same distance after the
// change; one that exists twice gives one of the two.
std::optional<TDateTime> LocalToUtcTime(TDateTime local);

// The local wall-clock time now, to the second.
TDateTime LocalNow();

}  // namespace plenova
