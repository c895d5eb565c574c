// The file-type summary as a Qt item model over TFileTypeView: one row per
// extension or per category. Columns follow the display order (swatch,
// Extension, File Type, Percent, Size, Allocated, Files, Category);
// TFileTypeColumn numbers them as the view and the configuration do.
#pragma once

#include <QAbstractTableModel>

#include "views/file_type_view.h"
#include "views/size_format.h"

namespace plenova {

class TItemIcons;

class TFileTypeModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    TFileTypeModel(const TSizeFormat& format, TItemIcons& icons, QObject* parent = nullptr);

    // Fills the rows from the summary (sorted by the view's column): the
    // old rows are removed, the new ones inserted.
    void Load(const TExtensionSummary& summary);
    void Clear();
    // One row per category, or per extension again: rows leave and arrive.
    void SetGroupByCategory(bool grouped);
    const TFileTypeView& View() const { return FView; }
    const TFileTypeRow& Row(int row) const { return FView.Rows()[size_t(row)]; }
    // A header click; rows keep their selection across the new order.
    bool HeaderClick(int modelColumn);
    void SetSort(TFileTypeColumn column, bool descending);
    void RefreshCells();

    static TFileTypeColumn ColumnAt(int modelColumn);
    static int ModelColumnOf(TFileTypeColumn column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    // Shows the rows of next instead: the old rows removed, the new inserted
    // (a reset would also reset the header's widths and order).
    void Replace(TFileTypeView next);
    template <class Change>
    void Resort(Change change);

    TFileTypeView FView;
    const TSizeFormat& FFormat;
    TItemIcons& FIcons;
};

}  // namespace plenova
