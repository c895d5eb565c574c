// Paints the folder tree's cells: the name with its icon (a greyed folder
// icon for hidden folders), the "% of Parent" bar indented by depth, and the
// shared row styles of the lists.
#pragma once

#include "gui/list_delegate.h"

namespace plenova {

class TFolderTreeModel;

class TFolderTreeDelegate : public TListDelegate {
    Q_OBJECT
  public:
    TFolderTreeDelegate(TFolderTreeModel& model, QObject* parent = nullptr);

  protected:
    const TMFT_RECORD* RecordOf(const QModelIndex& index) const override;
    bool IsSortColumn(const QModelIndex& index) const override;
    bool IsDimmed(const QModelIndex& index) const override;
    bool ShowsAttributeColours(const QModelIndex& index) const override;
    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QColor& text) const override;

  private:
    TFolderTreeModel& FModel;
};

}  // namespace plenova
