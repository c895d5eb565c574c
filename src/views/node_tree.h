// The nodes of a result view (folder tree or file list) in one compact array.
// A view of a million records holds a million nodes, so a node is a small
// plain struct and the hierarchy lives in index links, not in per-node heap
// objects: the children of a node are created together and so carry
// consecutive ids, and one permutation array holds every parent's children
// in their displayed order (sorting permutes a parent's slice of it).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/date_time.h"
#include "engine/mft_record.h"

namespace plenova {

using TNodeId = uint32_t;
inline constexpr TNodeId kNoNode = 0xFFFFFFFFu;
inline constexpr TNodeId kRootNode = 0;  // the invisible root every view has

struct TViewNode {
    PMFT_RECORD Record = nullptr;  // the record shown (a group node's group record)
    TDateTime Date = 0;            // ModifiedDate, or a group's newest file date
    TNodeId Parent = kNoNode;
    TNodeId FirstChild = 0;  // children hold ids FirstChild .. FirstChild + ChildCount - 1
    uint32_t ChildCount = 0;
    uint32_t Row = 0;  // displayed position among the parent's children
    int32_t Depth = 0;
    uint16_t Source = 0;  // index of the scan source the record belongs to
    uint8_t Flags = 0;

    static constexpr uint8_t kGroup = 0x1;
    static constexpr uint8_t kExpanded = 0x2;
    static constexpr uint8_t kSelected = 0x4;
    // A lazily loaded tree has not created this node's children yet.
    static constexpr uint8_t kUnbuilt = 0x10;
    // The children's slice is not in the current sort order yet.
    static constexpr uint8_t kUnsorted = 0x20;

    bool IsGroup() const { return (Flags & kGroup) != 0; }
    bool IsExpanded() const { return (Flags & kExpanded) != 0; }
    bool IsSelected() const { return (Flags & kSelected) != 0; }
    // Has no children and none still to be built: a file, or an empty
    // folder. Read from the node alone (no record touched).
    bool IsLeaf() const { return ChildCount == 0 && (Flags & (kUnbuilt | kGroup)) == 0; }
};

// Nodes at this depth or deeper are never opened: a tree view lays out its
// open levels recursively, and some 25,000 of them overflow its stack (in a
// sanitizer's build far fewer). No real tree comes near it.
inline constexpr int32_t kMaxOpenDepth = 4000;

class TNodeTree {
  public:
    TNodeTree() { Clear(); }

    // Leaves only the invisible root.
    void Clear();

    size_t Size() const { return FNodes.size(); }
    // Room for count nodes without moving the arrays while they grow.
    void Reserve(size_t count) {
        FNodes.reserve(count);
        FOrder.reserve(count);
    }
    const TViewNode& Node(TNodeId id) const { return FNodes[id]; }
    TViewNode& Node(TNodeId id) { return FNodes[id]; }

    // Appends count children to a node that has none yet, initialised from
    // prototype with Parent and Row set; returns the first new id. Every
    // child of one parent must come from one call.
    TNodeId AddChildren(TNodeId parent, uint32_t count, const TViewNode& prototype);

    // The node's children in displayed order.
    std::span<const TNodeId> Children(TNodeId id) const {
        const TViewNode& n = FNodes[id];
        return {FOrder.data() + n.FirstChild, n.ChildCount};
    }
    TNodeId ChildAt(TNodeId parent, uint32_t row) const {
        return FOrder[FNodes[parent].FirstChild + row];
    }
    // Reorders the children of every node with less (a strict weak order on
    // ids) and renumbers their rows.
    template <class Less>
    void SortChildren(Less less);
    // The same for one node's children.
    template <class Less>
    void SortChildrenOf(TNodeId parent, Less less);
    // Flags every node with two children or more kUnsorted.
    void MarkAllUnsorted();

    // Depth-first in displayed order, parent before children, starting at
    // start itself. visit(id) returns whether to descend into the node.
    template <class Visit>
    void Walk(TNodeId start, Visit visit) const;

    bool IsAncestor(TNodeId ancestor, TNodeId node) const;
    // The record's parent; for a group node, the folder whose files it
    // gathers (its parent node's record).
    PMFT_RECORD ParentRecordOf(TNodeId id) const {
        const TViewNode& n = FNodes[id];
        if (n.IsGroup()) return FNodes[n.Parent].Record;
        return n.Record ? n.Record->ParentMFTRec : nullptr;
    }
    // All ancestors below the invisible root are expanded.
    bool IsVisible(TNodeId id) const;

    // --- expansion and selection ---
    // Opening a node at kMaxOpenDepth or deeper is refused (false).
    bool SetExpanded(TNodeId id, bool expanded);
    // Opens every node with children; false when nodes deeper than
    // kMaxOpenDepth stayed closed.
    bool ExpandAll();
    void CollapseSubtree(TNodeId id);
    // Expands every ancestor of id (as deep as nodes open).
    void MakeVisible(TNodeId id);
    void SetSelected(TNodeId id, bool selected);
    void ClearSelection();
    size_t SelectedCount() const { return FSelectedCount; }
    // Selected nodes in tree order.
    std::vector<TNodeId> SelectedNodes() const;
    TNodeId Focused() const { return FFocused; }
    void SetFocused(TNodeId id) { FFocused = id; }

    // --- treemap tiles ---

  private:
    std::vector<TViewNode> FNodes;
    std::vector<TNodeId> FOrder;  // slot i: the node displayed at the i-th child slot
    size_t FSelectedCount = 0;
    TNodeId FFocused = kNoNode;
};

template <class Less>
void TNodeTree::SortChildren(Less less) {
    for (TViewNode& parent : FNodes) {
        if (parent.ChildCount < 2) continue;
        auto begin = FOrder.begin() + parent.FirstChild;
        std::sort(begin, begin + parent.ChildCount, less);
        for (uint32_t row = 0; row < parent.ChildCount; ++row)
            FNodes[begin[row]].Row = row;
    }
}

template <class Less>
void TNodeTree::SortChildrenOf(TNodeId id, Less less) {
    TViewNode& parent = FNodes[id];
    parent.Flags &= ~TViewNode::kUnsorted;
    if (parent.ChildCount < 2) return;
    auto begin = FOrder.begin() + parent.FirstChild;
    std::sort(begin, begin + parent.ChildCount, less);
    for (uint32_t row = 0; row < parent.ChildCount; ++row)
        FNodes[begin[row]].Row = row;
}

// Depth-first from start, parent before children: visit(id) says whether to
// descend; childrenOf(id) gives the children in order, asked only after the
// visit.
template <class ChildrenOf, class Visit>
void WalkDepthFirst(TNodeId start, ChildrenOf childrenOf, Visit visit) {
    std::vector<TNodeId> stack{start};
    while (!stack.empty()) {
        const TNodeId id = stack.back();
        stack.pop_back();
        if (!visit(id)) continue;
        const auto children = childrenOf(id);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

template <class Visit>
void TNodeTree::Walk(TNodeId start, Visit visit) const {
    WalkDepthFirst(
        start, [this](TNodeId id) { return Children(id); }, visit);
}

}  // namespace plenova
