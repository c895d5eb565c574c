// Paints the folder tree's cells: icons, the "% of Parent" bar, dimmed
// allocations of records counted elsewhere, compressed and hidden entries
// in their colours, deleted records struck out in red, alternate rows, the
// sort column's tint, and a red mark where a number is wider than its cell.
#pragma once

#include <QStyledItemDelegate>

namespace plenova {

class TFolderTreeModel;

class TFolderTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    TFolderTreeDelegate(TFolderTreeModel& model, QObject* parent = nullptr);

    void SetRowHeight(int height) { FRowHeight = height; }
    int RowHeight() const { return FRowHeight; }
    void SetAlternateRows(bool on) { FAlternateRows = on; }
    void SetHorizontalLines(bool on) { FHorizontalLines = on; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    void PaintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const;
    void PaintName(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QColor& text) const;
    void PaintPercent(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index, const QColor& text) const;
    void PaintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QColor& text) const;
    QColor TextColour(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    TFolderTreeModel& FModel;
    int FRowHeight = 22;
    bool FAlternateRows = false;
    bool FHorizontalLines = false;
};

// Whether a palette is the dark theme's (its window colour is dark).
bool IsDarkPalette(const QPalette& palette);
// A 0xBBGGRR colour.
QColor FromBgr(uint32_t bgr);

}  // namespace plenova
