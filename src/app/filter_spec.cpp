/*
 * Fills a TFilterSpec from the command line's filter options, passing both texts through the same
 * clean-up before they become UTF-16.
 */
#include "app/filter_spec.h"

#include "engine/file_name_encoding.h"
#include "filter/filter_parse.h"

namespace plenova {

bool TFilterSpec::FoldersOnly() const {
    return FoldersOnlyFilterActive(include, matchPath);
}

std::string CommandLineFilterText(std::string_view text) {
    return CompactFilterBars(ConvertFilterQuotes(text));
}

TFilterSpec CommandLineFilters(const TCommandLine& cl, bool matchPathDefault) {
    TFilterSpec spec;
    spec.include = BytesToUtf16(CommandLineFilterText(cl.Text("filter")));
    spec.exclude = BytesToUtf16(CommandLineFilterText(cl.Text("filterexclude")));
    // An explicit false must win over a default of true, hence Given is asked before Flag.
    spec.matchPath = cl.Given("filterfullpath") ? cl.Flag("filterfullpath") : matchPathDefault;
    return spec;
}

}  // namespace plenova
