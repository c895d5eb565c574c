#include "app/filter_settings.h"

#include "engine/file_name_encoding.h"
#include "filter/filter_parse.h"

namespace plenova {

bool TFilterSettings::FoldersOnly() const {
    return FoldersOnlyFilterActive(include, matchPath);
}

std::string CommandLineFilterText(std::string_view text) {
    return CompactFilterBars(ConvertFilterQuotes(text));
}

TFilterSettings CommandLineFilters(const TCommandLine& cl, bool matchPathDefault) {
    TFilterSettings filters;
    filters.include = BytesToUtf16(CommandLineFilterText(cl.Text("filter")));
    filters.exclude = BytesToUtf16(CommandLineFilterText(cl.Text("filterexclude")));
    filters.matchPath = cl.Given("filterfullpath") ? cl.Flag("filterfullpath") : matchPathDefault;
    return filters;
}

}  // namespace plenova
