// A scan's exclude filter as the walks ask it: an entry is left out when
// the filter's terms match it as they would match its record in its folder
// (size terms judge files only), and a folder is not entered when they
// match it.
#pragma once

#include <memory>
#include <string_view>

#include "engine/walk/walk_exclude.h"

namespace plenova {

// The walk's exclude filter of the text; null when the text filters nothing.
std::unique_ptr<TWalkExclude> WalkExcludeFilter(std::u16string_view text, bool fullPath);

}  // namespace plenova
