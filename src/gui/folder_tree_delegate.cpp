/*
 * Draws the cells of the folder tree and answers, per index, the questions its base list delegate
 * leaves open: the record behind the row, the sorted column, dimmed text and attribute colours.
 * Each answer comes from the tree the model holds at that moment, so nothing is cached here and a
 * new tree needs no call to the delegate. RecordOf copes with a model that has no tree; the other
 * overrides need one. PaintCell chooses the drawing by tree column, not by model column.
 */
#include "gui/folder_tree_delegate.h"

#include <QPainter>

#include "gui/colours.h"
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

// Dimming applies to the Allocated column alone; the column is tested first, so the tree is not
// asked for other cells.
bool TFolderTreeDelegate::IsDimmed(const QModelIndex& index) const {
    return TFolderTreeModel::ColumnAt(index.column()) == kTreeAllocated &&
           FModel.Tree()->IsAllocatedDimmed(TFolderTreeModel::NodeOf(index));
}

// A source root is no entry of its own: it shows no attribute colours.
bool TFolderTreeDelegate::ShowsAttributeColours(const QModelIndex& index) const {
    return !FModel.Tree()->IsSourceRoot(TFolderTreeModel::NodeOf(index));
}

// Without a comparison, and for an unchanged item, the row's own text colour comes back. A dark
// palette gets the lighter shade: growth is FF8A80 there and C01010 on a light one.
QColor TFolderTreeDelegate::ChangeColour(const TFolderTree& tree, TNodeId id, const QColor& text,
                                         bool dark) {
    if (!tree.Comparison()) return text;
    switch (tree.Comparison()->StateOf(tree.ItemOf(id))) {
        case TChangeState::New:
        case TChangeState::Grown:
            return dark ? QColor(0xFF, 0x8A, 0x80) : QColor(0xC0, 0x10, 0x10);
        case TChangeState::Shrunk:
            return dark ? QColor(0x8A, 0xE0, 0x8A) : QColor(0x10, 0x80, 0x20);
        case TChangeState::Unchanged:
            break;
    }
    return text;
}

void TFolderTreeDelegate::PaintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index, const QColor& text) const {
    const TFolderTree& tree = *FModel.Tree();
    const TNodeId id = TFolderTreeModel::NodeOf(index);
    switch (TFolderTreeModel::ColumnAt(index.column())) {
        case kTreeFolder: {
            const TMFT_RECORD& r = tree.Record(id);
            // Both conditions count: a hidden file keeps its normal icon. PaintIcon returns the
            // rectangle left for the name, which is then elided to that width.
            const QRect textRect =
                PaintIcon(painter, option, index, (r.DOSAttrib & 0x2) != 0 && r.IsFolder());
            painter->setPen(text);
            painter->drawText(
                textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                  Qt::ElideRight, textRect.width()));
            break;
        }
        case kTreeChange:
        case kTreeChangePercent:
            // Growth in red, a shrink in green: what a user hunting a
            // growing disk looks for first.
            PaintText(painter, option, index,
                      ChangeColour(tree, id, text, IsDarkPalette(option.palette)));
            break;
        case kTreePercent: {
            // The tree works out the bar from the cell's size, so a resized column or row gets a
            // new bar at the next paint.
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
