/*
 * Draws the file-type list cell by cell: PaintCell translates the model column and picks a painter
 * for swatch, extension or percentage, leaving the other columns to the base class's text
 * painting. Row data and sort state are read from the model at paint time, so nothing is cached
 * here.
 */
#include "gui/file_type_delegate.h"

#include <QPainter>
#include <cmath>

#include "gui/file_type_model.h"
#include "views/folder_tree.h"

namespace plenova {

namespace {

constexpr int kSwatchOverhang = 6;  // the cushion starts left of the content area

}  // namespace

TFileTypeDelegate::TFileTypeDelegate(TFileTypeModel& model, TTreemapColours& colours,
                                     QObject* parent)
    : TListDelegate(parent), FModel(model), FColours(colours) {
    FShading.FastDraw = false;
}

bool TFileTypeDelegate::IsSortColumn(const QModelIndex& index) const {
    // The view names its sort column by TFileTypeColumn, the index by display position, so the
    // position is translated before comparing.
    return FModel.View().SortColumn() == TFileTypeModel::ColumnAt(index.column());
}

void TFileTypeDelegate::PaintSwatch(QPainter* painter, const QRect& cell,
                                    const QString& extension) const {
    // At least one pixel each way, because a QImage without area is null and could not be drawn
    // on.
    const int width = std::max(1, cell.width() + kSwatchOverhang);
    const int height = std::max(1, cell.height());
    QImage swatch(width, height, QImage::Format_RGB888);
    TCushionSurface surface;
    const float ridge = kCushionHeight * kCushionScale;
    AddRidge(surface, true, 0, float(width), ridge);
    AddRidge(surface, false, 0, float(height), ridge);
    // The colour is looked up by file name, so a name is made up from "x" and the extension, as
    // the model does for icons.
    const std::u16string name = u"x" + extension.toStdU16String();
    RenderCushion(swatch, 0, float(width), 0, float(height), surface,
                  FColours.GetExtensionColor(name), FShading);
    // The three rightmost pixel columns of the image are cut off. For a 25 pixel column at 0,
    // PaintCell passes left 3 and width 19; the image is 25 wide and is drawn from 0 with a width
    // of 22.
    painter->drawImage(QPoint(cell.left() - kSwatchOverhang + 3, cell.top()), swatch,
                       QRect(0, 0, width - 3, height));
}

void TFileTypeDelegate::PaintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index, const QColor& text) const {
    const TFileTypeRow& row = FModel.Row(index.row());
    switch (TFileTypeModel::ColumnAt(index.column())) {
        case kTypeSwatch:
            // A category has no colour of its own in the treemap.
            if (!row.IsCategory)
                PaintSwatch(painter, option.rect.adjusted(3, 0, -3, 0), row.Extension);
            break;
        case kTypeExtension: {
            const QRect area = PaintIcon(painter, option, index, false);
            painter->setPen(text);
            const QString shown = index.data().toString();
            painter->drawText(
                area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                painter->fontMetrics().elidedText(shown, Qt::ElideRight, area.width()));
            break;
        }
        case kTypePercent: {
            const double percent = FModel.View().PercentValue(row);
            // Truncated, so the bar is never longer than its share: 33.3 percent of 90 pixels is
            // 29.97 and gives 29.
            const int width = static_cast<int>(std::trunc(option.rect.width() * percent / 100.0));
            PaintBar(painter, option, index, 0, width,
                     PercentBarColour(0, IsDarkPalette(option.palette)), text);
            break;
        }
        default:
            PaintText(painter, option, index, text);
            break;
    }
}

}  // namespace plenova
