#include "gui/node_item_model.h"

namespace plenova {

namespace {

// Qt keeps persistent indexes (expanded rows, selections) in a hash keyed by
// row, column and internal id, with a hash that barely mixes them: node ids
// of siblings are consecutive like their rows, and the hash table's probes
// run long. The id is stored multiplied by an odd constant (a bijection on
// 64 bits) so that neighbours land far apart.
constexpr quintptr kIdSpread = 0x9E3779B97F4A7C15ull;
constexpr quintptr kIdSpreadInverse = 0xF1DE83E19937733Dull;
static_assert(kIdSpread * kIdSpreadInverse == 1, "the inverse undoes the spread");

}  // namespace

TNodeId TNodeItemModel::NodeOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<TNodeId>(index.internalId() * kIdSpreadInverse) : kNoNode;
}

QModelIndex TNodeItemModel::MakeIndex(int row, int column, TNodeId id) const {
    return createIndex(row, column, quintptr(id) * kIdSpread);
}

QModelIndex TNodeItemModel::IndexOf(TNodeId id, int column) const {
    const TNodeTree* nodes = ShownNodes();
    if (!nodes || id == kRootNode || id == kNoNode || id >= nodes->Size()) return {};
    return MakeIndex(static_cast<int>(RowOf(id)), column, id);
}

}  // namespace plenova
