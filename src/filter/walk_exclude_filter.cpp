/*
 * Turns the text of an exclude filter into the object a walk asks whether to leave an entry out.
 * The text is parsed once; the matchers made from it share those parsed groups, and each keeps its
 * own name buffer and match context. A matcher refers to the groups without owning them, so it
 * must not outlive the filter object that made it.
 */
#include "filter/walk_exclude_filter.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "filter/filter_match.h"
#include "filter/filter_parse.h"

namespace plenova {

namespace {

class TFilterMatcher : public TWalkExcludeMatcher {
  public:
    TFilterMatcher(const TFilters_AND& filters, bool fullPath, char16_t separator)
        : FFilters(filters), FFullPath(fullPath) {
        FContext.separator = separator;
    }

    // The entry as a record of its folder would be.
    bool Excludes(const TWalkEntry& e) override {
        FName.assign(e.name);
        // FilenameLen below does not count this terminator. The probe points into FName, whose
        // content the next call replaces.
        FName.push_back(u'\0');
        TMFT_RECORD probe{};
        probe.Filename = FName.data();
        probe.FilenameLen = static_cast<uint16_t>(std::min<size_t>(e.name.size(), UINT16_MAX));
        probe.FileRecFlags = e.isFolder ? (kRecordInUse | kRecordIsFolder) : kRecordInUse;
        probe.FileSize = e.size;
        probe.AllocSize = e.allocated;
        probe.ModifiedDate = e.modified;
        probe.ParentMFTRec = const_cast<PMFT_RECORD>(e.folder);
        return MatchRecord(probe, FFilters, FFullPath, TSizeTerms::FilesOnly, FContext);
    }

    bool ExcludesFolder(const TMFT_RECORD& folder) override {
        return MatchRecord(folder, FFilters, FFullPath, TSizeTerms::FilesOnly, FContext);
    }

  private:
    const TFilters_AND& FFilters;
    bool FFullPath;
    TMatchContext FContext;
    std::u16string FName;
};

class TFilterWalkExclude : public TWalkExclude {
  public:
    TFilterWalkExclude(TFilters_AND filters, bool fullPath)
        : FFilters(std::move(filters)), FFullPath(fullPath) {}

    std::unique_ptr<TWalkExcludeMatcher> NewMatcher(char16_t separator) const override {
        return std::make_unique<TFilterMatcher>(FFilters, FFullPath, separator);
    }

  private:
    TFilters_AND FFilters;
    bool FFullPath;
};

}  // namespace

std::unique_ptr<TWalkExclude> WalkExcludeFilter(std::u16string_view text, bool fullPath) {
    TFilters_AND filters;
    ParseFilter(text, filters, fullPath);
    // A filter without groups matches everything, so handing one to the walk would leave out every
    // entry; null stands for no filter instead.
    if (filters.empty()) return nullptr;
    return std::make_unique<TFilterWalkExclude>(std::move(filters), fullPath);
}

}  // namespace plenova
