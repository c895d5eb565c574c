/*
 * Paints the cells of the result lists in layers. For each cell, paint fills the background, sets
 * the font, picks the text colour from the row's record and then calls the subclass's PaintCell,
 * which can use PaintIcon, PaintText and PaintBar for the content. Subclasses answer through
 * virtual methods which record a row shows and whether its column is the sorted one. The painter
 * is saved and restored around it all, so clip, font and pen do not carry over to the next cell.
 */
#include "gui/list_delegate.h"

#include <QIcon>
#include <QPainter>

namespace plenova {

namespace {

// These greys have three equal bytes, so their byte order does not show. A real colour put here
// must be written as 0xBBGGRR, because it goes through FromBgr.
constexpr uint32_t kAltRowLight = 0xF0F0F0;
constexpr uint32_t kAltRowDark = 0x282828;
constexpr uint32_t kFrameLight = 0xE0E0E0;
constexpr uint32_t kFrameDark = 0x404040;
constexpr int kSortTint = 16;

// Shifts each channel by 16 towards the middle of the range: lighter on a dark palette (0x28
// becomes 0x38), darker on a light one (0xF0 becomes 0xE0). The clamp keeps extreme colours valid.
QColor Tinted(const QColor& base, bool dark) {
    const int d = dark ? kSortTint : -kSortTint;
    return QColor(std::clamp(base.red() + d, 0, 255), std::clamp(base.green() + d, 0, 255),
                  std::clamp(base.blue() + d, 0, 255));
}

}  // namespace

QSize TListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(FRowHeight);
    // Room for the text beside the 3-pixel paddings PaintText keeps, so that
    // a column fitted to its contents (a double-click on the header's edge)
    // shows every text whole.
    const QString text = index.data(Qt::DisplayRole).toString();
    // The 8 pixels are the two paddings of 3 and 2 to spare: a text 100 wide asks for 108, which
    // leaves PaintText 102.
    size.setWidth(std::max(size.width(), option.fontMetrics.horizontalAdvance(text) + 8));
    return size;
}

void TListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // Null for rows without a record, so each use has to test it first.
    const TMFT_RECORD* r = RecordOf(index);
    painter->save();
    painter->setClipRect(option.rect);
    PaintBackground(painter, option, index);
    QFont font = option.font;
    font.setStrikeOut(r && r->Deleted);
    painter->setFont(font);
    PaintCell(painter, option, index, TextColour(option, index));
    if (FHorizontalLines) {
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    painter->restore();
}

void TListDelegate::PaintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const bool dark = IsDarkPalette(option.palette);
    // The selection colour replaces both the stripe and the sort tint.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, ListSelectionColour(option.palette));
        return;
    }
    QColor base = option.palette.color(QPalette::Base);
    if (FAlternateRows && (index.row() % 2) == 1) base = FromBgr(dark ? kAltRowDark : kAltRowLight);
    // Applied to the colour chosen so far, so the alternate rows can still be told apart within
    // the sorted column.
    if (IsSortColumn(index)) base = Tinted(base, dark);
    painter->fillRect(option.rect, base);
}

// The order of the tests is the order of precedence. A deleted entry stays red even when selected,
// and selection in turn hides the dimmed, incomplete and attribute colours.
QColor TListDelegate::TextColour(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const TMFT_RECORD* r = RecordOf(index);
    const bool dark = IsDarkPalette(option.palette);
    if (r && r->Deleted) return Qt::red;
    if (option.state & QStyle::State_Selected)
        return dark ? option.palette.color(QPalette::HighlightedText)
                    : option.palette.color(QPalette::Text);
    if (IsDimmed(index)) return option.palette.color(QPalette::Disabled, QPalette::Text);
    // A folder whose figures are lower bounds (see the cells' ">").
    if (r && r->IsFolder() && (r->FileFlags & kFileFlagIncomplete))
        return dark ? QColor(0xFF, 0x8A, 0x65) : QColor(0xB0, 0x30, 0x00);
    if (!r || !ShowsAttributeColours(index)) return option.palette.color(QPalette::Text);
    // Tested before the hidden bit, so an entry that is both compressed and hidden (0x802) takes
    // the compressed colour.
    if ((r->DOSAttrib & 0x800) != 0)
        return dark ? QColor(0x00, 0xA0, 0xA0) : option.palette.color(QPalette::Highlight);
    if ((r->DOSAttrib & 0x2) != 0) return dark ? FromBgr(0xA0A0A0) : QColor(Qt::gray);
    return option.palette.color(QPalette::Text);
}

QRect TListDelegate::PaintIcon(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index, bool greyed) const {
    const QRect cell = option.rect;
    const int square = cell.height() + 2;
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (!icon.isNull()) {
        // Rows up to 23 pixels get a 16-pixel icon; above that it grows with the row up to 32. A
        // height of 22 gives 16, 24 gives 22 and 40 gives 32.
        const int size = cell.height() > 23 ? std::min(32, cell.height() - 2) : 16;
        const QRect at(cell.left() + (square - size) / 2, cell.top() + (cell.height() - size) / 2,
                       size, size);
        icon.paint(painter, at, Qt::AlignCenter, greyed ? QIcon::Disabled : QIcon::Normal);
    }
    // The square is set aside even when there is no icon, so texts line up down the column. At a
    // row height of 22 the text area starts 24 pixels in.
    return cell.adjusted(square, 0, -2, 0);
}

void TListDelegate::PaintText(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index, const QColor& text) const {
    const QString caption = index.data(Qt::DisplayRole).toString();
    if (caption.isEmpty()) return;
    const QRect area = option.rect.adjusted(3, 0, -3, 0);
    // A model that gives no alignment yields 0, which counts as not right-aligned and is elided on
    // the right.
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    painter->setPen(text);
    painter->drawText(area, int(alignment) | Qt::TextSingleLine,
                      ShownText(caption, alignment, painter->fontMetrics(), area.width()));
}

// A number cut short must never read as another number: right-aligned cells
// (sizes, counts, percentages) give way on the left behind "…", the
// others on the right.
QString TListDelegate::ShownText(const QString& caption, Qt::Alignment alignment,
                                 const QFontMetrics& metrics, int width) {
    const bool right = (alignment & Qt::AlignRight) != 0;
    const QString shown =
        metrics.elidedText(caption, right ? Qt::ElideLeft : Qt::ElideRight, width);
    // A short text is never elided: where it does not fit, "…" or nothing.
    if (metrics.horizontalAdvance(shown) <= width) return shown;
    const QString ellipsis(QChar(0x2026));
    return metrics.horizontalAdvance(ellipsis) <= width ? ellipsis : QString();
}

void TListDelegate::PaintBar(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index, int indent, int width, uint32_t colour,
                             const QColor& text) const {
    const QRect cell = option.rect;
    if (width > 0)
        painter->fillRect(QRect(cell.left() + indent, cell.top(), width, cell.height() - 1),
                          FromBgr(colour));
    painter->setPen(FromBgr(IsDarkPalette(option.palette) ? kFrameDark : kFrameLight));
    // drawRect reaches one pixel beyond the given width and height, hence the two subtractions: in
    // a cell 100 wide with an indent of 10, a width of 89 covers pixels 10 to 99. The max covers
    // an indent wider than the cell.
    painter->drawRect(QRect(cell.left() + indent, cell.top(),
                            std::max(0, cell.width() - indent - 1), cell.height() - 1));
    PaintText(painter, option, index, text);
}

}  // namespace plenova
