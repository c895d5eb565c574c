// The rows of the file-type view: one per extension of the summary, with
// their cells and sort orders.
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
    kTypeColumnCount = 7,
};

struct TFileTypeRow {
    QString Extension;
    QString Description;  // cached while sorting by "File Type"
    uint64_t Size = 0;
    uint64_t Allocated = 0;
    int32_t Files = 0;
    float PercentOfSize = 0;
    float PercentOfAllocated = 0;
};

class TFileTypeView {
  public:
    // Refills the rows from the summary and sorts them.
    void Load(const TExtensionSummary& summary, TFileAssociationDetails& fass);
    const std::vector<TFileTypeRow>& Rows() const { return FRows; }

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
    void Sort(TFileAssociationDetails& fass);

    std::vector<TFileTypeRow> FRows;
    TFileTypeColumn FSortColumn = kTypeSize;
    bool FSortDescending = true;
};

}  // namespace plenova
