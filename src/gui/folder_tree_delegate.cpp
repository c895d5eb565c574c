#include "gui/folder_tree_delegate.h"

#include <QPainter>

#include "gui/folder_tree_model.h"

namespace plenova {

TFolderTreeDelegate::TFolderTreeDelegate(TFolderTreeModel& model, QObject* parent)
    : TListDelegate(parent), FModel(model) {}

const TMFT_RECORD* TFolderTreeDelegate::RecordOf(const QModelIndex& index) const {
    return FModel.Tree() ? &FModel.Tree()->Record(TFolderTreeModel::NodeOf(index)) : nullptr;
}

bool TFolderTreeDelegate::IsSortColumn(const QModelIndex& index) const {
    return FModel.Tree()->SortColumn() == TFolderTreeModel::ColumnAt(index.column());
}

bool TFolderTreeDelegate::IsDimmed(const QModelIndex& index) const {
    return TFolderTreeModel::ColumnAt(index.column()) == kTreeAllocated &&
           FModel.Tree()->IsAllocatedDimmed(TFolderTreeModel::NodeOf(index));
}

// A source root is no entry of its own: it shows no attribute colours.
bool TFolderTreeDelegate::ShowsAttributeColours(const QModelIndex& index) const {
    return !FModel.Tree()->IsSourceRoot(TFolderTreeModel::NodeOf(index));
}

void TFolderTreeDelegate::PaintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index, const QColor& text) const {
    const TFolderTree& tree = *FModel.Tree();
    const TNodeId id = TFolderTreeModel::NodeOf(index);
    switch (TFolderTreeModel::ColumnAt(index.column())) {
        case kTreeFolder: {
            const TMFT_RECORD& r = tree.Record(id);
            const QRect textRect =
                PaintIcon(painter, option, index, (r.DOSAttrib & 0x2) != 0 && r.IsFolder());
            painter->setPen(text);
            painter->drawText(
                textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                  Qt::ElideRight, textRect.width()));
            break;
        }
        case kTreePercent: {
            const TPercentBar bar = tree.PercentBar(id, option.rect.width(), option.rect.height(),
                                                    IsDarkPalette(option.palette));
            PaintBar(painter, option, index, bar.Indent, bar.Width, bar.Colour, text);
            break;
        }
        default:
            PaintText(painter, option, index, text);
            break;
    }
}

}  // namespace plenova
