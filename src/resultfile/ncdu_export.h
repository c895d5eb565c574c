// The export in the JSON format of ncdu and gdu (format 1.2), so that a scan
// made here opens in those tools: one file per source, each item with its
// own sizes (folders carry none), its modification time, the inode of files
// with several names, read errors and non-regular files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resultfile/csv_export.h"

namespace plenova {

struct TNcduExportHeader {
    std::string progver;    // this program's version
    int64_t timestamp = 0;  // seconds since 1970, when the export was made
};

// Whether an export name asks for this format: it ends with ".json" (any case).
bool IsNcduExportName(std::u16string_view fileName);

// Writes the tree's sources to fileName (fileName_1 ... for further sources),
// through a temporary file each. The context's filters, exportmaxdepth and
// exportfiles apply; folders that fail the filters are still written when
// something below them is, as the structure needs them; the row limit does
// not (a limited tree is no longer a scan). Returns the files written;
// throws std::system_error when a file cannot be written.
std::vector<std::u16string> ExportNcduJson(const std::u16string& fileName, const TFolderTree& tree,
                                           const TExportContext& context,
                                           const TNcduExportHeader& header);

// Appends bytes as a JSON string: quote, backslash and control characters
// escaped, every other byte as it is (names keep their bytes, valid UTF-8
// or not).
void AppendJsonString(std::string& out, std::string_view bytes);

}  // namespace plenova
