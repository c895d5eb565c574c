// An export in the format its file name asks for: ".json" (any case) the
// JSON format of ncdu and gdu, always the whole tree of every source, as
// those tools read whole scans; any other name CSV, or TSV for ".tsv", of
// the view asked for.
#pragma once

#include <string>
#include <vector>

#include "resultfile/csv_export.h"
#include "resultfile/ncdu_export.h"

namespace plenova {

// Returns the files written; throws std::system_error when a file cannot be
// created or written.
std::vector<std::u16string> ExportByName(const std::u16string& fileName, TExportView view,
                                         const TFolderTree& tree, const TFileList& files,
                                         const TExportContext& context,
                                         const TNcduExportHeader& header);

}  // namespace plenova
