// The tiles of one treemap drawing: every tile drawn (at least a pixel each
// way), with what it shows and where its children are, kept beside the
// image they belong to rather than in the folder tree: a later drawing
// brings its own set, and a tile never outlives the drawing it was part of.
// Tiles below a pixel are not kept, so a drawing of ten million records
// holds no more tiles than its pixels allow.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "views/tree_item.h"

namespace plenova {

using TTileIndex = uint32_t;
inline constexpr TTileIndex kNoTile = 0xFFFFFFFFu;

// A tile in bitmap pixels, as the layout gave it (not rounded).
struct TTileRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct TTile {
    TTileRect Rect;
    const TMFT_RECORD* Record = nullptr;  // for a group: its folder
    TTileIndex Parent = kNoTile;          // kNoTile for a source or the zoomed item
    TTileIndex FirstChild = 0;            // children: FirstChild .. + ChildCount - 1
    uint32_t ChildCount = 0;
    uint16_t Source = 0;  // index of the scan source it belongs to
    bool Group = false;

    TTreeItem Item() const { return {Record, Group}; }
};

class TTreemapTiles {
  public:
    // Empties the set, keeping its memory for the next drawing.
    void Clear() {
        FTiles.clear();
        FTops.clear();
        FIndex.clear();
    }
    // Room for count tiles without moving them while they are added.
    void Reserve(size_t count) { FTiles.reserve(count); }
    bool Empty() const { return FTiles.empty(); }
    size_t Size() const { return FTiles.size(); }
    const TTile& operator[](TTileIndex i) const { return FTiles[i]; }
    bool Valid(TTileIndex i) const { return i < FTiles.size(); }

    // The tiles without a parent: the sources in the order they were drawn,
    // or the zoomed item alone.
    std::span<const TTileIndex> Tops() const { return FTops; }
    std::span<const TTile> Children(TTileIndex i) const {
        return {FTiles.data() + FTiles[i].FirstChild, FTiles[i].ChildCount};
    }

    TTileIndex AddTop(const TTile& tile) {
        FTops.push_back(Append(tile, kNoTile));
        return FTops.back();
    }
    // Appends the children of parent, which has none yet, in their order;
    // returns the index of the first.
    TTileIndex AddChildren(TTileIndex parent, std::span<const TTile> children) {
        const auto first = static_cast<TTileIndex>(FTiles.size());
        for (const TTile& child : children)
            Append(child, parent);
        FTiles[parent].FirstChild = first;
        FTiles[parent].ChildCount = static_cast<uint32_t>(children.size());
        return first;
    }

    // Makes Find answer (once every tile is added).
    void BuildIndex() {
        FIndex.clear();
        FIndex.reserve(FTiles.size());
        for (TTileIndex i = 0; i < FTiles.size(); ++i)
            FIndex.emplace_back(KeyOf(FTiles[i].Item()), i);
        std::sort(FIndex.begin(), FIndex.end());
    }
    // The tile showing the item, or kNoTile.
    TTileIndex Find(const TTreeItem& item) const {
        const uintptr_t key = KeyOf(item);
        const auto at =
            std::lower_bound(FIndex.begin(), FIndex.end(), std::pair(key, TTileIndex{0}));
        return at != FIndex.end() && at->first == key ? at->second : kNoTile;
    }

  private:
    TTileIndex Append(TTile tile, TTileIndex parent) {
        tile.Parent = parent;
        tile.FirstChild = 0;
        tile.ChildCount = 0;
        FTiles.push_back(tile);
        return static_cast<TTileIndex>(FTiles.size() - 1);
    }
    // Records are aligned: the lowest bit tells a group from its folder.
    static uintptr_t KeyOf(const TTreeItem& item) {
        return reinterpret_cast<uintptr_t>(item.Record) | (item.Group ? 1u : 0u);
    }

    std::vector<TTile> FTiles;
    std::vector<TTileIndex> FTops;
    std::vector<std::pair<uintptr_t, TTileIndex>> FIndex;  // sorted by key
};

}  // namespace plenova
