// The file-type view written as a CSV file.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "views/file_associations.h"
#include "views/file_type_view.h"

namespace plenova {

// One line per row of the view in its current order, after the titles:
// "ext","description",percent,size,allocated,files. Descriptions are
// looked up first for every extension not known yet. Throws
// std::system_error when the file cannot be created or written.
void ExportFileTypes(
    const std::u16string& fileName, const TFileTypeView& view, TFileAssociationDetails& fass,
    const std::function<QString(const QString&)>& translate = [](const QString& text) {
        return text;
    });

}  // namespace plenova
