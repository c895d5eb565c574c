// Evaluating a parsed filter against records, case- and accent-insensitive
// through the name-fold table.
#pragma once

#include <string>
#include <string_view>

#include "engine/mft_record.h"
#include "filter/filter_types.h"

namespace plenova {

// How size and allocated-size terms (and =folders) are evaluated.
enum class TSizeTerms {
    Evaluated,     // compared for files and folders (folders: subtree totals)
    NotEvaluated,  // size terms match every record; =folders passes every record
    FilesOnly,     // compared for files; never true for a folder (exclude filters)
};

// Per-evaluation state: the store's separator and a buffer for the full
// path, built at most once per record and reused from record to record.
struct TMatchContext {
    char16_t separator = u'\\';
    std::u16string path;
    bool pathBuilt = false;
    // Set by a caller that walks the tree and keeps `path` current itself.
    bool pathGiven = false;
};

bool MatchRecord(const TMFT_RECORD& record, const TFilters_AND& filters, bool fullpath,
                 TSizeTerms sizes, TMatchContext& context);

// "*" any run, "?" any one unit; the pattern is folded, the text is folded
// unit by unit. Path separators ("\" and "/") match each other.
bool MatchWildcard(std::u16string_view pattern, std::u16string_view text);

// 1-based position of the folded pattern in the text folded unit by unit;
// 0 when absent or when the text is shorter than the pattern.
size_t FoldedPos(std::u16string_view pattern, std::u16string_view text);

// Full path of a record joined with separator, folders ending with it.
void BuildRecordPath(const TMFT_RECORD& record, char16_t separator, std::u16string& out);

}  // namespace plenova
