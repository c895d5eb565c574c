// Folders a scan does not have the entries of, and the marks that make the
// totals above them read as lower bounds.
#pragma once

#include <string>
#include <vector>

#include "engine/marked_text.h"
#include "engine/mft_record.h"

namespace plenova {

// Why a folder's entries are missing: an errno of the listing, or one of
// these (never an errno).
inline constexpr int kUnreadCancelled = 0;  // a cancelled scan never listed it
inline constexpr int kUnreadImported = -1;  // the scan a result file came from could not

struct TUnreadFolder {
    PMFT_RECORD Folder = nullptr;
    int Error = kUnreadCancelled;
};

// "not read: scan cancelled", "could not be read: Permission denied", ...;
// the words passed through translate when one is given.
std::string UnreadReason(int error, const TTextTranslation& translate = {});

// Marks each unread folder kFileFlagUnreadable and it and every folder above
// it kFileFlagIncomplete. Cheap: a walk up stops at a folder already marked.
void MarkIncompleteFolders(const std::vector<TUnreadFolder>& unread);

}  // namespace plenova
