/*
 * Presents a TFileList to Qt's views as a tree of records with copies beneath them. Each index
 * carries a node id, so navigation and cell content both go through FList: index() puts the id in,
 * and parent(), rowCount() and data() take it out with NodeOf. Columns arrive as display positions
 * and are turned into TFileColumn by ColumnAt before the list is asked. While no list is set the
 * model is empty, and SetList is the place where FList changes.
 */
#include "gui/file_list_model.h"

#include <QMimeData>

#include "engine/file_name_encoding.h"
#include "engine/marked_text.h"
#include "gui/file_items_mime.h"
#include "gui/gui_text.h"
#include "gui/item_icons.h"
#include "views/view_source.h"

namespace plenova {

namespace {

// The position is the model column and the value the TFileColumn shown there. Each column has to
// stand here exactly once: ModelColumnOf returns the first match, and -1 for a column left out.
constexpr TFileColumn kDisplayOrder[kFileColumnCount] = {
    kFileName,     kFilePath,    kFilePercent,    kFileSize,        kFileAllocated, kFileModified,
    kFileDupCount, kFileDupSize, kFileAttributes, kFilePermissions, kFileOwner,     kFileGroup};

bool RightAligned(TFileColumn column) {
    return column == kFilePercent || column == kFileSize || column == kFileAllocated ||
           column == kFileDupCount || column == kFileDupSize;
}

}  // namespace

// A position outside the table yields kFileColumnCount, which stands for "no column":
// ColumnCaption answers it with an empty string and RightAligned with false.
TFileColumn TFileListModel::ColumnAt(int modelColumn) {
    return modelColumn >= 0 && modelColumn < kFileColumnCount ? kDisplayOrder[modelColumn]
                                                              : kFileColumnCount;
}

// The inverse of ColumnAt, by linear search: kFileSize is the fourth entry of the table and gives
// 3. Callers have to expect -1.
int TFileListModel::ModelColumnOf(TFileColumn column) {
    for (int i = 0; i < kFileColumnCount; ++i)
        if (kDisplayOrder[i] == column) return i;
    return -1;
}

QString TFileListModel::ColumnCaption(TFileColumn column) {
    // Indexed by TFileColumn, not by model column: entry 1 is "Percent of Drive", while model
    // column 1 shows the path. The texts are stored untranslated and go through Tr on each call.
    static const char* const captions[kFileColumnCount] = {
        TrNoop("File Name"),  TrNoop("Percent of Drive"), TrNoop("Size"),  TrNoop("Modified"),
        TrNoop("Attributes"), TrNoop("Allocated"),        TrNoop("Path"),  TrNoop("Dup Count"),
        TrNoop("Dup Size"),   TrNoop("Permissions"),      TrNoop("Owner"), TrNoop("Group")};
    return column >= 0 && column < kFileColumnCount ? Tr(captions[column]) : QString();
}

TFileListModel::TFileListModel(const TSizeFormat& format, TItemIcons& icons, QObject* parent)
    : TNodeItemModel(parent), FFormat(format), FIcons(icons) {}

void TFileListModel::SetList(TFileList* list) {
    // The rows are counted while FList is still set, because rowCount() reads it. FList changes
    // between the begin and end calls, as Qt requires, so that views see the old count before and
    // the new one after. An empty list skips the signals, since a range from 0 to -1 is not valid.
    if (FList) {
        const int rows = rowCount();
        if (rows > 0) beginRemoveRows({}, 0, rows - 1);
        FList = nullptr;
        if (rows > 0) endRemoveRows();
    }
    if (!list) return;
    // Only top-level rows are announced; copies below them are found when a view asks rowCount()
    // for their parent.
    const int rows = static_cast<int>(list->Nodes().Children(kRootNode).size());
    if (rows > 0) beginInsertRows({}, 0, rows - 1);
    FList = list;
    if (rows > 0) endInsertRows();
}

QModelIndex TFileListModel::index(int row, int column, const QModelIndex& parent) const {
    if (!FList || row < 0 || column < 0 || column >= kFileColumnCount) return {};
    // Children hang below column 0 only, the usual Qt convention; rowCount() keeps the same rule.
    if (parent.isValid() && parent.column() != 0) return {};
    const TNodeId parentId = parent.isValid() ? NodeOf(parent) : kRootNode;
    const auto children = FList->Nodes().Children(parentId);
    if (static_cast<size_t>(row) >= children.size()) return {};
    return MakeIndex(row, column, children[size_t(row)]);
}

QModelIndex TFileListModel::parent(const QModelIndex& child) const {
    if (!FList || !child.isValid()) return {};
    const TNodeId parent = FList->Nodes().Node(NodeOf(child)).Parent;
    // Top-level nodes have kRootNode as parent, which Qt knows as the invalid index. Any other
    // parent is reported in column 0, the column index() accepts as a parent.
    if (parent == kRootNode || parent == kNoNode) return {};
    return MakeIndex(static_cast<int>(RowOf(parent)), 0, parent);
}

int TFileListModel::rowCount(const QModelIndex& parent) const {
    if (!FList || (parent.isValid() && parent.column() != 0)) return 0;
    return static_cast<int>(
        FList->Nodes().Children(parent.isValid() ? NodeOf(parent) : kRootNode).size());
}

int TFileListModel::columnCount(const QModelIndex&) const {
    return kFileColumnCount;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    if (!FList || !index.isValid()) return {};
    const TNodeId id = NodeOf(index);
    const TFileColumn column = ColumnAt(index.column());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return FList->CellText(id, column, FFormat);
        case Qt::DecorationRole: {
            if (column != kFileName) return {};
            const TMFT_RECORD& r = FList->Record(id);
            if (r.IsFolder()) {
                // Incomplete wins over system. Otherwise bit 0x4 of the attributes decides: 0x16
                // contains it and gets the system folder icon, 0x10 does not and gets the plain
                // one.
                if (r.FileFlags & kFileFlagIncomplete) return FIcons.IncompleteFolder();
                return (r.DOSAttrib & 0x4) != 0 ? FIcons.SystemFolder() : FIcons.Folder();
            }
            const std::u16string_view name = r.Name();
            return FIcons.File(QStringView(name.data(), qsizetype(name.size())));
        }
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            if (column != kFileName) return {};
            // An empty note becomes an invalid variant, the same answer as for a role without
            // data.
            if (QString note = FList->RowNote(id, FFormat); !note.isEmpty()) return note;
            return {};
        case Qt::TextAlignmentRole:
            return RightAligned(column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                        : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    const TFileColumn column = ColumnAt(section);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return ColumnCaption(column);
    if (role == Qt::TextAlignmentRole)
        return RightAligned(column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                    : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every row may start a drag, even one without a usable path; mimeData() does the filtering.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TFileListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* TFileListModel::mimeData(const QModelIndexList& indexes) const {
    if (!FList) return nullptr;
    std::vector<std::string> paths;
    for (const QModelIndex& index : indexes) {
        // A selected row arrives as one index per column, so only column 0 counts: three full rows
        // are 36 indexes but add three paths.
        if (index.column() != 0) continue;
        const TNodeId id = NodeOf(index);
        // The source is looked up per row, since each node names its own. Rows whose store has no
        // local paths, and deleted records, are left out.
        const TNTFS_FILES& store = *FList->Sources()[FList->Nodes().Node(id).Source].Store;
        if (!HasLocalPaths(store) || FList->Record(id).Deleted) continue;
        paths.push_back(Utf16ToBytes(FList->FullPath(id)));
    }
    return FileItemsDragData(paths);
}

void TFileListModel::RefreshCells() {
    // Without rows the last index would be built from row -1 and be invalid.
    if (!FList || rowCount() == 0) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, kFileColumnCount - 1));
}

}  // namespace plenova
