#include "gui/folder_tree_model.h"

#include <QMimeData>

#include "engine/file_name_encoding.h"
#include "engine/marked_text.h"
#include "gui/file_items_mime.h"
#include "gui/gui_text.h"
#include "gui/item_icons.h"
#include "views/view_source.h"

namespace plenova {

namespace {

// The change columns come last: the model columns of the others stay what
// the settings kept before them.
constexpr TTreeColumn kDisplayOrder[kTreeColumnCount] = {
    kTreeFolder, kTreePercent, kTreeSize,     kTreeAllocated,  kTreeItems,
    kTreeFiles,  kTreeFolders, kTreeModified, kTreeAttributes, kTreePermissions,
    kTreeOwner,  kTreeGroup,   kTreeBefore,   kTreeChange,     kTreeChangePercent};

bool RightAligned(TTreeColumn column) {
    return column == kTreePercent || column == kTreeSize || column == kTreeFiles ||
           column == kTreeFolders || column == kTreeItems || column == kTreeAllocated ||
           column == kTreeBefore || column == kTreeChange || column == kTreeChangePercent;
}

}  // namespace

TTreeColumn TFolderTreeModel::ColumnAt(int modelColumn) {
    return modelColumn >= 0 && modelColumn < kTreeColumnCount ? kDisplayOrder[modelColumn]
                                                              : kTreeColumnCount;
}

int TFolderTreeModel::ModelColumnOf(TTreeColumn column) {
    for (int i = 0; i < kTreeColumnCount; ++i)
        if (kDisplayOrder[i] == column) return i;
    return -1;
}

TFolderTreeModel::TFolderTreeModel(const TSizeFormat& format, TItemIcons& icons, QObject* parent)
    : TNodeItemModel(parent), FFormat(format), FIcons(icons) {}

// Rows leave and arrive instead of a model reset, which would also reset
// the header's column widths and order.
void TFolderTreeModel::SetTree(TFolderTree* tree) {
    // A reset, not a removal of the top rows: a removal makes the model
    // test every persistent index (each open folder of the view) for being
    // below the removed rows, walking up its parents.
    if (FTree) {
        beginResetModel();
        FTree = nullptr;
        endResetModel();
    }
    if (!tree) return;
    const int rows = static_cast<int>(tree->TopLevelNodes().size());
    if (rows > 0) beginInsertRows({}, 0, rows - 1);
    FTree = tree;
    if (rows > 0) endInsertRows();
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!FTree || row < 0 || column < 0 || column >= kTreeColumnCount) return {};
    if (parent.isValid() && parent.column() != 0) return {};
    const TNodeId parentId = ParentNode(parent);
    if (static_cast<uint32_t>(row) >= FTree->ChildCount(parentId)) return {};
    return MakeIndex(row, column, FTree->ChildAt(parentId, uint32_t(row)));
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& child) const {
    if (!FTree || !child.isValid()) return {};
    const TNodeId parent = FTree->Nodes().Node(NodeOf(child)).Parent;
    if (parent == kRootNode || parent == kNoNode) return {};
    return MakeIndex(static_cast<int>(FTree->RowOf(parent)), 0, parent);
}

int TFolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (!FTree || (parent.isValid() && parent.column() != 0)) return 0;
    return static_cast<int>(FTree->ChildCount(ParentNode(parent)));
}

int TFolderTreeModel::columnCount(const QModelIndex&) const {
    return kTreeColumnCount;
}

bool TFolderTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!FTree || (parent.isValid() && parent.column() != 0)) return false;
    return parent.isValid() ? FTree->HasChildren(NodeOf(parent)) : !FTree->TopLevelNodes().empty();
}

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!FTree || !index.isValid()) return {};
    const TNodeId id = NodeOf(index);
    const TTreeColumn column = ColumnAt(index.column());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return FTree->CellText(id, column, FFormat, FDrives);
        case Qt::DecorationRole:
            return column == kTreeFolder ? QVariant(FIcons.IconOf(*FTree, id)) : QVariant();
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            if (column != kTreeFolder) return {};
            if (QString note = FTree->RowNote(id, FFormat); !note.isEmpty()) return note;
            return {};
        case Qt::TextAlignmentRole:
            return RightAligned(column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                        : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case NodeIdRole:
            return QVariant::fromValue<uint>(id);
        default:
            return {};
    }
}

QString TFolderTreeModel::ColumnCaption(TTreeColumn column) {
    // "%" is no format mark in these texts.
    static const char* const captions[kTreeColumnCount] = {
        TrNoop("Folder"),
        /* xgettext:no-c-format */ TrNoop("% of Parent"),
        TrNoop("Size"),
        TrNoop("Files"),
        TrNoop("Modified"),
        TrNoop("Attributes"),
        TrNoop("Folders"),
        TrNoop("Items"),
        TrNoop("Allocated"),
        TrNoop("Permissions"),
        TrNoop("Owner"),
        TrNoop("Group"),
        TrNoop("Before"),
        TrNoop("Change"),
        /* xgettext:no-c-format */ TrNoop("Change %")};
    return column >= 0 && column < kTreeColumnCount ? Tr(captions[column]) : QString();
}

QVariant TFolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    const TTreeColumn column = ColumnAt(section);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return ColumnCaption(column);
    if (role == Qt::TextAlignmentRole)
        return RightAligned(column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                    : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // The view asks whether each row it lays out is expanded, a hash lookup
    // per row, unless the row says it has no children (most rows are files).
    // A new tree comes with a model reset, so "never" holds for this tree.
    if (FTree && FTree->Nodes().Node(NodeOf(index)).IsLeaf()) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

QStringList TFolderTreeModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

// Files and folders of this machine go out as file URIs of their exact
// bytes, in the forms file managers take (a copy unless the user moves
// them); a group stands for its files; nodes of dumps and result files have
// no file to give.
QMimeData* TFolderTreeModel::mimeData(const QModelIndexList& indexes) const {
    if (!FTree) return nullptr;
    std::vector<std::string> paths;
    auto add = [&](TNodeId id) {
        if (!HasLocalPaths(FTree->StoreOf(id)) || FTree->Record(id).Deleted) return;
        paths.push_back(Utf16ToBytes(FTree->FullPath(id)));
    };
    for (const QModelIndex& index : indexes) {
        if (index.column() != 0) continue;
        const TNodeId id = NodeOf(index);
        if (!FTree->Nodes().Node(id).IsGroup()) {
            add(id);
            continue;
        }
        const auto files = FTree->Children(id);
        for (const TNodeId file : std::vector<TNodeId>(files.begin(), files.end()))
            add(file);
    }
    return FileItemsDragData(paths);
}

template <class Change>
void TFolderTreeModel::Resort(Change change) {
    if (!FTree) {
        change();
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.push_back(IndexOf(NodeOf(index), index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool TFolderTreeModel::HeaderClick(int modelColumn) {
    const TTreeColumn column = ColumnAt(modelColumn);
    if (column == kTreeColumnCount || !FTree) return false;
    Resort([&] { FTree->HeaderClick(column); });
    return true;
}

void TFolderTreeModel::SetSort(TTreeColumn column, bool descending) {
    if (!FTree) return;
    Resort([&] { FTree->SetSort(column, descending); });
}

void TFolderTreeModel::RefreshCells() {
    if (!FTree || FTree->TopLevelNodes().empty()) return;
    // Views repaint what they show; nothing else reads the texts.
    emit dataChanged(index(0, 0), index(rowCount() - 1, kTreeColumnCount - 1));
}

}  // namespace plenova
