// The include and exclude filters as the user wrote them and how they
// match: what a scan, Apply Filter and a job hand to the stores. The
// command line's texts are normalised here once (apostrophes for double
// quotes, blanks around "|" dropped).
#pragma once

#include <string>
#include <string_view>

#include "app/command_line.h"

namespace plenova {

struct TFilterSettings {
    std::u16string include, exclude;
    bool matchPath = true;  // entire paths; false: file names only

    // An include filter of folders only: groups of files are not made, and
    // the folders keep their own sizes.
    bool FoldersOnly() const;
    bool operator==(const TFilterSettings&) const = default;
};

// A filter text as the command line writes it, in the form the parser reads.
std::string CommandLineFilterText(std::string_view text);

// --filter, --filterexclude and --filterfullpath; matchPathDefault when
// --filterfullpath is not given.
TFilterSettings CommandLineFilters(const TCommandLine& cl, bool matchPathDefault);

}  // namespace plenova
