// What a walk leaves out as it goes: each entry is put to the matcher
// before it becomes a record, and each folder before it is entered. The
// engine only asks; an exclude filter answers (filter/walk_exclude_filter.h
// makes one from a filter text), so the walk knows nothing of filters.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/date_time.h"
#include "engine/mft_record.h"

namespace plenova {

// An entry about to be recorded, as its folder's listing gave it.
struct TWalkEntry {
    const TMFT_RECORD* folder;  // where it is listed
    std::u16string_view name;
    bool isFolder;
    uint64_t size, allocated;
    TDateTime modified;
};

// The questions of one walking thread (matching keeps scratch state).
class TWalkExcludeMatcher {
  public:
    virtual ~TWalkExcludeMatcher() = default;
    virtual bool Excludes(const TWalkEntry& entry) = 0;
    // A folder already recorded, before the walk enters it.
    virtual bool ExcludesFolder(const TMFT_RECORD& folder) = 0;
};

class TWalkExclude {
  public:
    virtual ~TWalkExclude() = default;
    // A matcher for one thread of a walk whose paths are joined with separator.
    virtual std::unique_ptr<TWalkExcludeMatcher> NewMatcher(char16_t separator) const = 0;
};

}  // namespace plenova
