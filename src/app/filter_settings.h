// The include and exclude filters as the user wrote them and how they
// match: what a scan, Apply Filter and a job hand to the stores. The
// command line's texts are normalised here once (apostrophes for double
// quotes, blanks around "|" dropped).
#pragma once

#include <string>
#include <string_view>

#include "app/command_line.h"
#include "engine/ntfs_files.h"

namespace plenova {

struct TFilterSettings {
    std::u16string include, exclude;
    bool matchPath = true;  // entire paths; false: file names only

    // An include filter of folders only: groups of files are not made, and
    // the folders keep their own sizes.
    bool FoldersOnly() const;
    bool operator==(const TFilterSettings&) const = default;
};

// How the filters come to a store: to one a scan has just read (the walk
// has left out what the exclude filter matches, no folder is totalled
// yet, blank texts leave the marks alone), or again to one already shown
// (every mark judged anew, a filter cleared clears them).
enum class TFilterPass { AfterScan, Again };

// Marks what the filters hide in the store and totals its folders.
void ApplyFilters(TNTFS_FILES& store, const TFilterSettings& filters, TFilterPass pass);

// A filter text as the command line writes it, in the form the parser reads.
std::string CommandLineFilterText(std::string_view text);

// --filter, --filterexclude and --filterfullpath; matchPathDefault when
// --filterfullpath is not given.
TFilterSettings CommandLineFilters(const TCommandLine& cl, bool matchPathDefault);

}  // namespace plenova
