/*
 * Chooses the export format from the file name alone; the JSON branch makes no use of view and
 * files, and the CSV branch none of header.
 */
#include "resultfile/export_by_name.h"

namespace plenova {

std::vector<std::u16string> ExportByName(const std::u16string& fileName, TExportView view,
                                         const TFolderTree& tree, const TFileList& files,
                                         const TExportContext& context,
                                         const TNcduExportHeader& header) {
    if (IsNcduExportName(fileName)) return ExportNcduJson(fileName, tree, context, header);
    return ExportResultFile(fileName, view, tree, files, context);
}

}  // namespace plenova
