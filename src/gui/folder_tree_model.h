// The folder tree as a Qt item model: a thin adapter over TFolderTree. An
// index's internal id is its node id; rows, parents and cells come from the
// tree, which builds and sorts a folder's nodes when the view first asks for
// them. The model holds no copy of anything.
//
// The model's columns follow the design's display order (Folder, % of
// Parent, Size, Allocated, Items, Files, Folders, Modified, Attributes), so
// that a screen reader, which reads columns in model order, reads them as
// they are shown; TTreeColumn numbers them as the tree and the
// configuration do.
#pragma once

#include <QStringList>

#include "gui/node_item_model.h"

#include "views/folder_tree.h"
#include "views/size_format.h"

namespace plenova {

class TItemIcons;

class TFolderTreeModel : public TNodeItemModel {
    Q_OBJECT
  public:
    // Sent by data() for the extra roles the delegate and tests read.
    enum TRole { NodeIdRole = Qt::UserRole + 1 };

    TFolderTreeModel(const TSizeFormat& format, TItemIcons& icons, QObject* parent = nullptr);

    // Shows tree, or nothing for nullptr: the old tree's rows are removed,
    // the new one's inserted. The tree must outlive its time in the model;
    // set nullptr before it goes.
    void SetTree(TFolderTree* tree);
    TFolderTree* Tree() const { return FTree; }
    // The target list's entries, for the names of drive roots.
    void SetDrives(const QStringList& drives) { FDrives = drives; }
    const QStringList& Drives() const { return FDrives; }

    // TNodeItemModel
    TNodeTree* ShownNodes() const override { return FTree ? &FTree->Nodes() : nullptr; }
    std::span<const TNodeId> DisplayedChildren(TNodeId id) const override {
        return FTree->Children(id);
    }
    uint32_t RowOf(TNodeId id) const override { return FTree->RowOf(id); }
    bool IsBuilt(TNodeId id) const override {
        return (FTree->Nodes().Node(id).Flags & TViewNode::kUnbuilt) == 0;
    }
    // A selected "Files in" row stands for its files: they must exist.
    void NodeSelected(TNodeId id) const override {
        if (FTree->Nodes().Node(id).IsGroup()) FTree->ChildCount(id);
    }

    // A header click on a model column: re-sorts by the tree's rules and
    // keeps every persistent index (expansion, selection) on its node. False
    // when the column is outside the columns.
    bool HeaderClick(int modelColumn);
    // Sets the sort column and direction, keeping persistent indexes.
    void SetSort(TTreeColumn column, bool descending);
    // Every cell may read differently (display unit, decimals).
    void RefreshCells();

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // The tree's column shown in a model column, and back.
    static TTreeColumn ColumnAt(int modelColumn);
    static int ModelColumnOf(TTreeColumn column);
    static QString ColumnCaption(TTreeColumn column);

  private:
    template <class Change>
    void Resort(Change change);
    TNodeId ParentNode(const QModelIndex& parent) const {
        return parent.isValid() ? NodeOf(parent) : kRootNode;
    }

    TFolderTree* FTree = nullptr;
    const TSizeFormat& FFormat;
    TItemIcons& FIcons;
    QStringList FDrives;
};

}  // namespace plenova
