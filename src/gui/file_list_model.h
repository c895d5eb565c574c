// The ranked file list as a Qt item model over TFileList: a top-level row per
// listed record and, with duplicates located, a child row per other copy.
// Columns follow the display order (File Name, Path, Percent of Drive, Size,
// Allocated, Modified, Dup Count, Dup Size, Attributes); TFileColumn numbers
// them as the list and the configuration do.
#pragma once

#include "gui/node_item_model.h"
#include "views/file_list.h"
#include "views/size_format.h"

namespace plenova {

class TItemIcons;

class TFileListModel : public TNodeItemModel {
    Q_OBJECT
  public:
    TFileListModel(const TSizeFormat& format, TItemIcons& icons, QObject* parent = nullptr);

    // Shows list, or nothing for nullptr (while a load fills it): the old
    // rows are removed, the new ones inserted. The list outlives its time in
    // the model.
    void SetList(TFileList* list);
    TFileList* List() const { return FList; }

    static TFileColumn ColumnAt(int modelColumn);
    static int ModelColumnOf(TFileColumn column);
    static QString ColumnCaption(TFileColumn column);
    // Every cell may read differently (display unit, decimals, highlighting).
    void RefreshCells();

    // TNodeItemModel
    TNodeTree* ShownNodes() const override { return FList ? &FList->Nodes() : nullptr; }
    std::span<const TNodeId> DisplayedChildren(TNodeId id) const override {
        return FList->Nodes().Children(id);
    }
    uint32_t RowOf(TNodeId id) const override { return FList->Nodes().Node(id).Row; }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

  private:
    TFileList* FList = nullptr;
    const TSizeFormat& FFormat;
    TItemIcons& FIcons;
};

}  // namespace plenova
