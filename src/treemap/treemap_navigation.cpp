/*
 * Resolves one keyboard step through a drawing's tiles and words the announcement for a tile.
 * StepTile answers Parent and Child straight from the tile's stored links, while Next and Previous
 * look the tile up in a list that Siblings builds anew for the call. FirstTile takes the front of
 * that same list for the top tiles, so the starting tile and sideways steps agree on one order.
 */
#include "treemap/treemap_navigation.h"

#include <algorithm>
#include <vector>

#include "views/view_source.h"

namespace plenova {

namespace {

// The siblings of a tile, in the tree's order: a parent lists its children
// so already; the top tiles (drawn in store order) are put in it here.
std::vector<TTileIndex> Siblings(const TTreemapTiles& tiles, const TTileOrder& order,
                                 TTileIndex parent) {
    std::vector<TTileIndex> siblings;
    if (parent != kNoTile) {
        for (uint32_t k = 0; k < tiles[parent].ChildCount; ++k)
            siblings.push_back(tiles[parent].FirstChild + k);
        return siblings;
    }
    // Sorts a copy, so the tile set keeps its drawing order; tiles that compare equal stay in that
    // order too.
    siblings.assign(tiles.Tops().begin(), tiles.Tops().end());
    std::stable_sort(siblings.begin(), siblings.end(), [&](TTileIndex a, TTileIndex b) {
        const TTile& ta = tiles[a];
        const TTile& tb = tiles[b];
        return TreeRowBefore({ta.Item(), ta.Record->ModifiedDate}, ta.Source,
                             {tb.Item(), tb.Record->ModifiedDate}, tb.Source, order.Column,
                             order.Descending);
    });
    return siblings;
}

}  // namespace

TTileIndex StepTile(const TTreemapTiles& tiles, const TTileOrder& order, TTileIndex from,
                    TTileStep step) {
    // Catches kNoTile and also an index past this drawing's last tile, such as one kept from a
    // larger drawing.
    if (!tiles.Valid(from)) return FirstTile(tiles, order);
    const TTileIndex parent = tiles[from].Parent;
    switch (step) {
        case TTileStep::Parent:
            return parent == kNoTile ? from : parent;
        case TTileStep::Child:
            // A childless tile has FirstChild 0, itself a valid index, so without the count check
            // the step would land on tile 0.
            return tiles[from].ChildCount == 0 ? from : tiles[from].FirstChild;
        case TTileStep::Next:
        case TTileStep::Previous: {
            const std::vector<TTileIndex> siblings = Siblings(tiles, order, parent);
            const auto at = std::find(siblings.begin(), siblings.end(), from);
            if (at == siblings.end()) return from;
            if (step == TTileStep::Next) return at + 1 == siblings.end() ? from : *(at + 1);
            return at == siblings.begin() ? from : *(at - 1);
        }
    }
    return from;
}

TTileIndex FirstTile(const TTreemapTiles& tiles, const TTileOrder& order) {
    const std::vector<TTileIndex> tops = Siblings(tiles, order, kNoTile);
    return tops.empty() ? kNoTile : tops.front();
}

QString TileAnnouncement(const TFolderTree& tree, TNodeId id, const TSizeFormat& format) {
    const QString name = tree.CellText(id, kTreeFolder, format);
    const QString size = FormatSize(DisplayedSize(tree.Record(id)), format);
    // One arg call fills all four places at once, so a "%2" inside a file name is left as it
    // stands.
    return QStringLiteral("%1, %2, %3 %4")
        .arg(name, size, PercentText(tree.PercentOfParent(id), format), format.Tr("of parent"));
}

}  // namespace plenova
