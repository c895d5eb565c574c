// What the result lists' item models share: an index's internal id is a node
// id of a TNodeTree (one node per row, no copies), and the selection,
// focus and expansion mirror (TTreeViewSync) reaches the nodes through this
// interface whichever list it serves.
#pragma once

#include <QAbstractItemModel>
#include <span>

#include "views/node_tree.h"

namespace plenova {

class TNodeItemModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    using QAbstractItemModel::QAbstractItemModel;

    static TNodeId NodeOf(const QModelIndex& index);
    QModelIndex IndexOf(TNodeId id, int column = 0) const;

    // The nodes shown; nullptr while nothing is.
    virtual TNodeTree* ShownNodes() const = 0;
    // A node's children in displayed order, built when they are not yet.
    virtual std::span<const TNodeId> DisplayedChildren(TNodeId id) const = 0;
    // The node's displayed position among its parent's children.
    virtual uint32_t RowOf(TNodeId id) const = 0;
    // Whether the node's children exist (walks over what is shown stop at
    // nodes that are not built).
    virtual bool IsBuilt(TNodeId) const { return true; }
    // Called when the user selects the node.
    virtual void NodeSelected(TNodeId) const {}

  protected:
    QModelIndex MakeIndex(int row, int column, TNodeId id) const;
};

}  // namespace plenova
