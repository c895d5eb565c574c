// Paints the folder tree's cells: the name with its icon (a greyed folder
// icon for hidden folders), the "% of Parent" bar indented by depth, the
// change columns in the colour of the change, and the shared row styles of
// the lists.
#pragma once

#include "gui/list_delegate.h"
#include "views/folder_tree.h"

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
    // Growth red, a shrink green, no change the row's text colour.
    static QColor ChangeColour(const TFolderTree& tree, TNodeId id, const QColor& text, bool dark);

    TFolderTreeModel& FModel;
};

}  // namespace plenova
