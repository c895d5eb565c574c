// What the result lists' delegates share: row height, alternate rows, the
// sort column's tint, the colours of compressed, hidden, deleted and
// not-counted entries, the icon square, texts elided where they do not fit
// (numbers on the left), and the percentage bar with its frame.
#pragma once

#include <QStyledItemDelegate>

#include "engine/mft_record.h"
#include "gui/colours.h"

namespace plenova {

class TListDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetRowHeight(int height) { FRowHeight = height; }
    int RowHeight() const { return FRowHeight; }
    void SetAlternateRows(bool on) { FAlternateRows = on; }
    void SetHorizontalLines(bool on) { FHorizontalLines = on; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What a cell of width shows of caption: all of it, or a part with "…"
    // (on the left for right-aligned numbers, on the right for the rest).
    static QString ShownText(const QString& caption, Qt::Alignment alignment,
                             const QFontMetrics& metrics, int width);

  protected:
    // The record a row shows; rows of other things (file types) have none
    // and no record styles.
    virtual const TMFT_RECORD* RecordOf(const QModelIndex&) const { return nullptr; }
    virtual bool IsSortColumn(const QModelIndex& index) const = 0;
    // The allocated cell of a record counted elsewhere is dimmed.
    virtual bool IsDimmed(const QModelIndex&) const { return false; }
    // Whether the cell shows compressed and hidden entries in their colours.
    virtual bool ShowsAttributeColours(const QModelIndex&) const { return true; }
    // Draws the cell's content over the background, in the row's text colour.
    virtual void PaintCell(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index, const QColor& text) const = 0;

    // The icon of the index, in the square at the start of the cell; the
    // rest of the cell for the text.
    QRect PaintIcon(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    bool greyed) const;
    // The display text aligned as the model says, elided by ShownText.
    void PaintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QColor& text) const;
    // A bar of width and colour (0xBBGGRR) from indent, the frame from there
    // to the right edge, and the text on top.
    void PaintBar(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                  int indent, int width, uint32_t colour, const QColor& text) const;
    QColor TextColour(const QStyleOptionViewItem& option, const QModelIndex& index) const;

  private:
    void PaintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const;

    int FRowHeight = 22;
    bool FAlternateRows = false;
    bool FHorizontalLines = false;
};

}  // namespace plenova
