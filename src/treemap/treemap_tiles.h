// The tile rectangles of one treemap drawing, kept beside the image they
// belong to rather than in the tree's nodes: a later drawing (of another
// zoom, size or tree) brings its own set, and no node keeps a rectangle from
// a drawing it was not part of.
#pragma once

#include <cstdint>
#include <vector>

#include "views/node_tree.h"

namespace plenova {

// A tile in bitmap pixels.
struct TTileRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class TTreemapTiles {
  public:
    // Room for the nodes of a tree of nodeCount nodes, none with a tile.
    void Reset(size_t nodeCount) {
        FRects.assign(nodeCount, TTileRect{});
        FHas.assign(nodeCount, 0);
    }
    void Clear() {
        FRects.clear();
        FHas.clear();
    }
    bool Empty() const { return FRects.empty(); }
    size_t Size() const { return FRects.size(); }

    bool Has(TNodeId id) const { return id < FHas.size() && FHas[id] != 0; }
    // The node's tile; only meaningful when Has(id).
    const TTileRect& Tile(TNodeId id) const { return FRects[id]; }
    void Set(TNodeId id, const TTileRect& rect) {
        if (id >= FRects.size()) {
            FRects.resize(id + 1);
            FHas.resize(id + 1, 0);
        }
        FRects[id] = rect;
        FHas[id] = 1;
    }

  private:
    std::vector<TTileRect> FRects;
    std::vector<uint8_t> FHas;
};

}  // namespace plenova
