/*
 * Wraps a TFileTypeView as a flat table model. Changes of the row set (Load, Clear, grouping) are
 * prepared on a copy and shown by Replace as rows removed and inserted, while changes of order run
 * through Resort, which carries the persistent indexes along. Cell texts come from the view, with
 * type names and icons from FIcons.
 */
#include "gui/file_type_model.h"

#include <QHash>

#include "engine/marked_text.h"
#include "gui/gui_text.h"
#include "gui/item_icons.h"

namespace plenova {

namespace {

// Model column to TFileTypeColumn; kTypeSize, for example, is shown at position 4. Each column has
// to appear once for ModelColumnOf to find it.
constexpr TFileTypeColumn kDisplayOrder[kTypeColumnCount] = {
    kTypeSwatch, kTypeExtension, kTypeDescription, kTypePercent,
    kTypeSize,   kTypeAllocated, kTypeFiles,       kTypeCategory};

bool RightAligned(TFileTypeColumn column) {
    return column == kTypePercent || column == kTypeSize || column == kTypeAllocated ||
           column == kTypeFiles;
}

}  // namespace

TFileTypeColumn TFileTypeModel::ColumnAt(int modelColumn) {
    // kTypeColumnCount stands for "no column"; headerData() tests for it before it indexes the
    // captions.
    return modelColumn >= 0 && modelColumn < kTypeColumnCount ? kDisplayOrder[modelColumn]
                                                              : kTypeColumnCount;
}

int TFileTypeModel::ModelColumnOf(TFileTypeColumn column) {
    for (int i = 0; i < kTypeColumnCount; ++i)
        if (kDisplayOrder[i] == column) return i;
    return -1;
}

TFileTypeModel::TFileTypeModel(const TSizeFormat& format, TItemIcons& icons, QObject* parent)
    : QAbstractTableModel(parent), FFormat(format), FIcons(icons) {}

void TFileTypeModel::Replace(TFileTypeView next) {
    if (!FView.Rows().empty()) {
        beginRemoveRows({}, 0, rowCount() - 1);
        // Emptied between the begin and end calls because rowCount() reads FView. This also drops
        // the sort column and grouping, which come back with next.
        FView = TFileTypeView();
        endRemoveRows();
    }
    if (next.Rows().empty()) {
        // Stored even without rows, since it carries the sort and grouping for the next load.
        FView = std::move(next);
        return;
    }
    beginInsertRows({}, 0, static_cast<int>(next.Rows().size()) - 1);
    FView = std::move(next);
    endInsertRows();
}

void TFileTypeModel::Clear() {
    // An empty summary rather than a new view, so the sort and grouping outlast the clearing.
    Load({});
}

void TFileTypeModel::Load(const TExtensionSummary& summary) {
    // Starting from a copy keeps the sort and grouping, and leaves FView with the old rows until
    // Replace has announced their removal.
    TFileTypeView next = FView;
    next.Load(summary, FIcons.Associations());
    Replace(std::move(next));
}

void TFileTypeModel::SetGroupByCategory(bool grouped) {
    TFileTypeView next = FView;
    next.SetGroupByCategory(grouped, FIcons.Associations());
    Replace(std::move(next));
}

template <class Change>
void TFileTypeModel::Resort(Change change) {
    // Comes before the persistent indexes are read, because selection models may create theirs in
    // answer to this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Row numbers lose their meaning once the order changes, so each index is remembered by its
    // row's key.
    std::vector<QString> keys;
    for (const QModelIndex& index : before)
        keys.push_back(RowKey(Row(index.row())));
    // May reorder the rows but not add or remove any: a key that is no longer found would map to
    // row 0.
    change();
    QHash<QString, int> rowOf;
    for (size_t i = 0; i < FView.Rows().size(); ++i)
        rowOf.insert(RowKey(FView.Rows()[i]), static_cast<int>(i));
    QModelIndexList after;
    // The pairs correspond by position and keep their column: a key that was at row 5 and is now
    // at row 2 turns its index into row 2.
    for (size_t i = 0; i < keys.size(); ++i)
        after.push_back(index(rowOf.value(keys[i]), before[qsizetype(i)].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool TFileTypeModel::HeaderClick(int modelColumn) {
    bool sorted = false;
    // The layout signals go out whether or not the view sorts; the result tells the caller which
    // it was.
    Resort([&] { sorted = FView.HeaderClick(ColumnAt(modelColumn), FIcons.Associations()); });
    return sorted;
}

void TFileTypeModel::SetSort(TFileTypeColumn column, bool descending) {
    Resort([&] { FView.SetSort(column, descending, FIcons.Associations()); });
}

void TFileTypeModel::RefreshCells() {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kTypeColumnCount - 1));
}

int TFileTypeModel::rowCount(const QModelIndex& parent) const {
    // Zero below any row keeps the table flat.
    return parent.isValid() ? 0 : static_cast<int>(FView.Rows().size());
}

int TFileTypeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kTypeColumnCount;
}

QVariant TFileTypeModel::data(const QModelIndex& index, int role) const {
    // Row() does not check its argument, so the upper bound is tested here.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TFileTypeRow& row = Row(index.row());
    const TFileTypeColumn column = ColumnAt(index.column());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return FView.CellText(row, column, FFormat, FIcons.Associations());
        case Qt::DecorationRole:
            // Asking for the icon also asks for the type name.
            return column == kTypeExtension && !row.Extension.isEmpty()
                       ? QVariant(FIcons.File(QStringLiteral("x") + row.Extension))
                       : QVariant();
        case Qt::TextAlignmentRole:
            return RightAligned(column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                        : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant TFileTypeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // Indexed by TFileTypeColumn, not by position. The empty entry is the swatch's: its header
    // shows no text, and only the accessible name says "Colour".
    static const char* const captions[kTypeColumnCount] = {TrNoop("File Type"), TrNoop("Size"),
                                                           TrNoop("Files"),     TrNoop("Percent"),
                                                           TrNoop("Extension"), "",
                                                           TrNoop("Allocated"), TrNoop("Category")};
    const TFileTypeColumn column = ColumnAt(section);
    if (column == kTypeColumnCount) return {};
    if (role == Qt::DisplayRole) return column == kTypeSwatch ? QString() : Tr(captions[column]);
    if (role == Qt::AccessibleTextRole)
        return column == kTypeSwatch ? Tr("Colour") : Tr(captions[column]);
    if (role == Qt::TextAlignmentRole)
        return RightAligned(column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                    : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

}  // namespace plenova
