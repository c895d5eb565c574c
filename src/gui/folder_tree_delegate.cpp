#include "gui/folder_tree_delegate.h"

#include <QApplication>
#include <QPainter>

#include "gui/folder_tree_model.h"

namespace plenova {

namespace {

constexpr uint32_t kAltRowLight = 0xF0F0F0;
constexpr uint32_t kAltRowDark = 0x282828;
constexpr int kSortTint = 16;
constexpr int kOverflowMark = 2;

QColor Tinted(const QColor& base, bool dark) {
    const int d = dark ? kSortTint : -kSortTint;
    return QColor(std::clamp(base.red() + d, 0, 255), std::clamp(base.green() + d, 0, 255),
                  std::clamp(base.blue() + d, 0, 255));
}

}  // namespace

bool IsDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor FromBgr(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

TFolderTreeDelegate::TFolderTreeDelegate(TFolderTreeModel& model, QObject* parent)
    : QStyledItemDelegate(parent), FModel(model) {}

QSize TFolderTreeDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(FRowHeight);
    return size;
}

void TFolderTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const TFolderTree* tree = FModel.Tree();
    if (!tree) return;
    painter->save();
    painter->setClipRect(option.rect);
    PaintBackground(painter, option, index);
    const QColor text = TextColour(option, index);
    const TMFT_RECORD& r = tree->Record(TFolderTreeModel::NodeOf(index));
    if (r.Deleted) {
        QFont struck = option.font;
        struck.setStrikeOut(true);
        painter->setFont(struck);
    } else {
        painter->setFont(option.font);
    }
    switch (TFolderTreeModel::ColumnAt(index.column())) {
        case kTreeFolder:
            PaintName(painter, option, index, text);
            break;
        case kTreePercent:
            PaintPercent(painter, option, index, text);
            break;
        default:
            PaintText(painter, option, index, text);
            break;
    }
    if (FHorizontalLines) {
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    painter->restore();
}

void TFolderTreeDelegate::PaintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const bool dark = IsDarkPalette(option.palette);
    if (option.state & QStyle::State_Selected) {
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        return;
    }
    QColor base = option.palette.color(QPalette::Base);
    if (FAlternateRows && (index.row() % 2) == 1) base = FromBgr(dark ? kAltRowDark : kAltRowLight);
    if (FModel.Tree()->SortColumn() == TFolderTreeModel::ColumnAt(index.column()))
        base = Tinted(base, dark);
    painter->fillRect(option.rect, base);
}

QColor TFolderTreeDelegate::TextColour(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const TFolderTree& tree = *FModel.Tree();
    const TNodeId id = TFolderTreeModel::NodeOf(index);
    const TMFT_RECORD& r = tree.Record(id);
    if (r.Deleted) return Qt::red;
    if (option.state & QStyle::State_Selected)
        return option.palette.color(QPalette::HighlightedText);
    if (TFolderTreeModel::ColumnAt(index.column()) == kTreeAllocated && tree.IsAllocatedDimmed(id))
        return option.palette.color(QPalette::Disabled, QPalette::Text);
    if ((r.DOSAttrib & 0x800) != 0)
        return IsDarkPalette(option.palette) ? QColor(0x00, 0xA0, 0xA0)
                                             : option.palette.color(QPalette::Highlight);
    if ((r.DOSAttrib & 0x2) != 0 && !tree.IsSourceRoot(id))
        return IsDarkPalette(option.palette) ? FromBgr(0xA0A0A0) : QColor(Qt::gray);
    return option.palette.color(QPalette::Text);
}

void TFolderTreeDelegate::PaintName(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index, const QColor& text) const {
    const QRect cell = option.rect;
    const int square = cell.height() + 2;
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (!icon.isNull()) {
        const TMFT_RECORD& r = FModel.Tree()->Record(TFolderTreeModel::NodeOf(index));
        const bool hidden = (r.DOSAttrib & 0x2) != 0 && r.IsFolder();
        const int size = cell.height() > 23 ? std::min(32, cell.height() - 2) : 16;
        const QRect at(cell.left() + (square - size) / 2, cell.top() + (cell.height() - size) / 2,
                       size, size);
        icon.paint(painter, at, Qt::AlignCenter, hidden ? QIcon::Disabled : QIcon::Normal);
    }
    const QRect textRect = cell.adjusted(square, 0, -2, 0);
    const QString caption = index.data(Qt::DisplayRole).toString();
    painter->setPen(text);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));
}

void TFolderTreeDelegate::PaintPercent(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index, const QColor& text) const {
    const QRect cell = option.rect;
    const TFolderTree& tree = *FModel.Tree();
    const bool dark = IsDarkPalette(option.palette);
    const TPercentBar bar =
        tree.PercentBar(TFolderTreeModel::NodeOf(index), cell.width(), cell.height(), dark);
    if (bar.Width > 0)
        painter->fillRect(QRect(cell.left() + bar.Indent, cell.top(), bar.Width, bar.Height),
                          FromBgr(bar.Colour));
    painter->setPen(FromBgr(bar.FrameColour));
    painter->drawRect(QRect(cell.left() + bar.Indent, cell.top(),
                            std::max(0, cell.width() - bar.Indent - 1), cell.height() - 1));
    PaintText(painter, option, index, text);
}

void TFolderTreeDelegate::PaintText(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index, const QColor& text) const {
    const QString caption = index.data(Qt::DisplayRole).toString();
    if (caption.isEmpty()) return;
    const QRect area = option.rect.adjusted(3, 0, -3, 0);
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    painter->setPen(text);
    painter->drawText(area, int(alignment) | Qt::TextSingleLine, caption);
    if ((alignment & Qt::AlignRight) &&
        painter->fontMetrics().horizontalAdvance(caption) > area.width())
        painter->fillRect(
            QRect(area.left(), option.rect.top(), kOverflowMark, option.rect.height()), Qt::red);
}

}  // namespace plenova
