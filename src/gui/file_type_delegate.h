// Paints the file-type list's cells: the colour swatch (a small cushion in
// the colour the treemap gives the extension), the extension with its icon,
// the percentage bar, and the shared row styles of the lists.
#pragma once

#include "gui/list_delegate.h"
#include "treemap/cushion.h"
#include "treemap/treemap_colours.h"

namespace plenova {

class TFileTypeModel;

class TFileTypeDelegate : public TListDelegate {
    Q_OBJECT
  public:
    TFileTypeDelegate(TFileTypeModel& model, TTreemapColours& colours, QObject* parent = nullptr);

  protected:
    bool IsSortColumn(const QModelIndex& index) const override;
    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QColor& text) const override;

  private:
    void PaintSwatch(QPainter* painter, const QRect& cell, const QString& extension) const;

    TFileTypeModel& FModel;
    TTreemapColours& FColours;
    TShading FShading;
};

}  // namespace plenova
