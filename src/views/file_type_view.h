// The rows of the file-type view: one per extension of the summary, or one
// per category when grouped by category, with their cells and sort orders.
#pragma once

#include <QString>
#include <vector>

#include "views/extension_summary.h"
#include "views/file_associations.h"
#include "views/size_format.h"

namespace plenova {

enum TFileTypeColumn : int {
    kTypeDescription = 0,  // "File Type"
    kTypeSize = 1,
    kTypeFiles = 2,
    kTypePercent = 3,
    kTypeExtension = 4,
    kTypeSwatch = 5,  // colour swatch: no caption, no sorting
    kTypeAllocated = 6,
    kTypeCategory = 7,
    kTypeColumnCount = 8,
};

struct TFileTypeRow {
    QString Extension;    // empty for names without one and for a category's row
    QString Description;  // cached while sorting by "File Type" or grouping
    uint64_t Size = 0;
    uint64_t Allocated = 0;
    int32_t Files = 0;
    float PercentOfSize = 0;
    float PercentOfAllocated = 0;
    // A row of the grouped view: the category and the extensions it sums,
    // largest first. Category is also cached while sorting by "Category".
    bool IsCategory = false;
    TFileCategory Category = TFileCategory::Other;
    QStringList Members;
};

// What tells rows apart across a sort: the extension, or the category.
QString RowKey(const TFileTypeRow& row);

class TFileTypeView {
  public:
    // Refills the rows from the summary and sorts them.
    void Load(const TExtensionSummary& summary, TFileAssociationDetails& fass);
    const std::vector<TFileTypeRow>& Rows() const { return FRows; }
    // One row per category (every extension's type resolved), or one per
    // extension again.
    void SetGroupByCategory(bool grouped, TFileAssociationDetails& fass);
    bool GroupedByCategory() const { return FGrouped; }

    TFileTypeColumn SortColumn() const { return FSortColumn; }
    bool SortDescending() const { return FSortDescending; }
    // The headless export's order: 1 Size and 2 Allocated descending, any
    // other value Extension ascending.
    void SetSortByOption(int sortbyfiletypes, TFileAssociationDetails& fass);
    void SetSort(TFileTypeColumn column, bool descending, TFileAssociationDetails& fass);
    // False for a click outside the columns or on the swatch column.
    bool HeaderClick(int column, TFileAssociationDetails& fass);

    // The percentage shown: of size when sorted by "Size", else of allocation.
    double PercentValue(const TFileTypeRow& row) const;
    QString CellText(const TFileTypeRow& row, TFileTypeColumn column, const TSizeFormat& format,
                     const TFileAssociationDetails& fass) const;

  private:
    void ShowRows(TFileAssociationDetails& fass);
    void Sort(TFileAssociationDetails& fass);

    std::vector<TFileTypeRow> FExtensionRows;  // one per extension, summary order
    std::vector<TFileTypeRow> FRows;           // as shown
    bool FGrouped = false;
    TFileTypeColumn FSortColumn = kTypeSize;
    bool FSortDescending = true;
};

}  // namespace plenova
