/*
 * Turns the command line's filter options into TFilterSettings and applies such settings to a
 * store. ApplyFilters has FilterResults set the marks and CalculateDirSizes add up the folders, in
 * an order that depends on the pass and on whether the filter is for folders only.
 */
#include "app/filter_settings.h"

#include "engine/file_name_encoding.h"
#include "filter/filter_parse.h"
#include "filter/filter_results.h"

namespace plenova {

bool TFilterSettings::FoldersOnly() const {
    return FoldersOnlyFilterActive(include, matchPath);
}

void ApplyFilters(TNTFS_FILES& store, const TFilterSettings& filters, TFilterPass pass) {
    const bool foldersOnly = filters.FoldersOnly();
    const bool again = pass == TFilterPass::Again;
    // A folders-only filter judges folders by their totals.
    if (foldersOnly && !again)
        store.CalculateDirSizes(true, store.WasCSVFile, store.CSVHasFilesFlag, true, true);
    FilterResults(store, filters.include, filters.exclude, /*ForceFilterFlag=*/again,
                  filters.matchPath, foldersOnly);
    // Runs after the marking, as the totals depend on the marks. For a folders-only filter
    // ignorefilter is true, so the marks do not reduce the folder sizes.
    store.CalculateDirSizes(/*reset=*/true, store.WasCSVFile, store.CSVHasFilesFlag,
                            /*foldersonlyfilter=*/foldersOnly, /*ignorefilter=*/foldersOnly);
}

std::string CommandLineFilterText(std::string_view text) {
    return CompactFilterBars(ConvertFilterQuotes(text));
}

TFilterSettings CommandLineFilters(const TCommandLine& cl, bool matchPathDefault) {
    TFilterSettings filters;
    filters.include = BytesToUtf16(CommandLineFilterText(cl.Text("filter")));
    filters.exclude = BytesToUtf16(CommandLineFilterText(cl.Text("filterexclude")));
    // Given tells an absent option from one set to false; only an absent one takes the default.
    filters.matchPath = cl.Given("filterfullpath") ? cl.Flag("filterfullpath") : matchPathDefault;
    return filters;
}

}  // namespace plenova
