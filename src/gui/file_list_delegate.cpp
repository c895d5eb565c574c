/*
 * Draws the cells of the file list from the model's current TFileList. The base class asks the
 * small overrides about a row's record, sort column, dimming and colours, while PaintCell draws
 * the content by column. Names and paths that fit their cell go through Marked, which combines the
 * list's filters with the fragments from SetFragments into markup. Apart from RecordOf, these
 * methods expect the model to have a list.
 */
#include "gui/file_list_delegate.h"

#include <QPainter>
#include <cmath>

#include "gui/file_list_model.h"
#include "gui/markup_painter.h"
#include "views/folder_tree.h"
#include "views/search_history.h"

namespace plenova {

namespace {

// A single "<" would start a tag in the markup, so it is doubled: "a<b" becomes "a<<b".
QString Escaped(QString text) {
    return text.replace(QStringLiteral("<"), QStringLiteral("<<"));
}

}  // namespace

TFileListDelegate::TFileListDelegate(TFileListModel& model, QObject* parent)
    : TListDelegate(parent), FModel(model) {}

// Returns null while the model has no list. The pointer refers to the list's own record and must
// not be kept beyond the list.
const TMFT_RECORD* TFileListDelegate::RecordOf(const QModelIndex& index) const {
    return FModel.List() ? &FModel.List()->Record(TFileListModel::NodeOf(index)) : nullptr;
}

bool TFileListDelegate::IsSortColumn(const QModelIndex& index) const {
    return FModel.List()->SortColumn() == TFileListModel::ColumnAt(index.column());
}

// Applies to the allocated size alone: a record flagged DoNotCountFlag keeps its other cells
// undimmed.
bool TFileListDelegate::IsDimmed(const QModelIndex& index) const {
    return TFileListModel::ColumnAt(index.column()) == kFileAllocated &&
           RecordOf(index)->DoNotCountFlag;
}

bool TFileListDelegate::ShowsAttributeColours(const QModelIndex& index) const {
    const TFileColumn column = TFileListModel::ColumnAt(index.column());
    return column == kFileName || column == kFilePath;
}

// Highlights the part that the search looked at: the name in the name column, the whole path when
// the list matches paths, else just the name at the path's end.
QString TFileListDelegate::Marked(const QModelIndex& index, bool path, bool dark) const {
    const TFileList& list = *FModel.List();
    const TNodeId id = TFileListModel::NodeOf(index);
    const THighlightTheme theme = dark ? THighlightTheme::Dark : THighlightTheme::Light;
    const QString name = ToQString(list.Record(id).Name());
    if (!path) return Highlight(name, list.Filters(), FFragments, theme);
    const QString full = ToQString(list.FullPath(id));
    if (list.PathMatching()) return Highlight(full, list.Filters(), FFragments, theme);
    // Matching names only: the folder part stays plain.
    const QString folder = full.endsWith(name) ? full.left(full.size() - name.size()) : full;
    // For "/data/x.txt" and the name "x.txt", the first 11 - 5 = 6 characters, "/data/", are
    // escaped by hand, since they do not pass through Highlight.
    return Escaped(folder) + Highlight(name, list.Filters(), FFragments, theme);
}

void TFileListDelegate::PaintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index, const QColor& text) const {
    const TFileList& list = *FModel.List();
    const bool dark = IsDarkPalette(option.palette);
    switch (TFileListModel::ColumnAt(index.column())) {
        case kFileName:
        case kFilePath: {
            const bool path = TFileListModel::ColumnAt(index.column()) == kFilePath;
            // The path has no icon and gets a margin of 3 pixels on both sides; for the name,
            // PaintIcon returns the area left for the text.
            const QRect area =
                path ? option.rect.adjusted(3, 0, -3, 0) : PaintIcon(painter, option, index, false);
            // Red for deleted records replaces the text colour handed in, in both columns.
            const QColor colour = RecordOf(index)->Deleted ? QColor(Qt::red) : text;
            // A name or path too long for the cell gives way with "…" (a
            // path in the middle, where its folders are), without the
            // highlighting, rather than being cut at the edge.
            const TNodeId id = TFileListModel::NodeOf(index);
            // The width is measured on the plain text, because tags and doubled "<" in the markup
            // would make it seem longer than what is drawn.
            const QString plain =
                ToQString(path ? list.FullPath(id) : std::u16string(list.Record(id).Name()));
            const QFontMetrics metrics(painter->font());
            if (metrics.horizontalAdvance(plain) > area.width()) {
                painter->setPen(colour);
                painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                  metrics.elidedText(plain, path ? Qt::ElideMiddle : Qt::ElideRight,
                                                     area.width()));
            } else {
                PaintMarkup(*painter, area, Marked(index, path, dark), painter->font(), colour);
            }
            break;
        }
        case kFilePercent: {
            const double percent = list.PercentOfDrive(TFileListModel::NodeOf(index));
            // Rounded down to whole pixels: in a cell 200 wide, 12.5 percent gives 25, and 0.4
            // percent gives 0.8 and so no width at all.
            const int width = static_cast<int>(std::trunc(percent / 100.0 * option.rect.width()));
            PaintBar(painter, option, index, 0, width, PercentBarColour(0, dark), text);
            break;
        }
        // Columns without a drawing of their own show their text through the shared list painting.
        default:
            PaintText(painter, option, index, text);
            break;
    }
}

}  // namespace plenova
