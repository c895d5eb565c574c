/*
 * Keeps the view's nodes in FNodes and each parent's display order in FOrder. AddChildren grows
 * both arrays together, so the ids of a node's children and their order slots cover the same index
 * range; sorting permutes the slots and renumbers Row, while ids stay put. Expansion and selection
 * are flag bits, and FSelectedCount has to follow the selection bits, because ClearSelection and
 * SelectedNodes stop early on it.
 */
#include "views/node_tree.h"

#include <algorithm>

namespace plenova {

void TNodeTree::Clear() {
    FNodes.assign(1, TViewNode{});
    FNodes[0].Flags = TViewNode::kExpanded;
    FOrder.assign(1, kRootNode);  // slot 0 belongs to no parent
    FSelectedCount = 0;
    FFocused = kNoNode;
}

// Depth is taken from prototype as it is, so the caller sets it for the children. With 5 nodes and
// a count of 3 the new ids are 5, 6 and 7. Growing may move the arrays, which invalidates
// references from Node and spans from Children.
TNodeId TNodeTree::AddChildren(TNodeId parent, uint32_t count, const TViewNode& prototype) {
    const auto first = static_cast<TNodeId>(FNodes.size());
    FNodes[parent].FirstChild = first;
    FNodes[parent].ChildCount = count;
    FNodes.resize(FNodes.size() + count, prototype);
    FOrder.resize(FNodes.size());
    for (uint32_t row = 0; row < count; ++row) {
        TViewNode& child = FNodes[first + row];
        child.Parent = parent;
        child.Row = row;
        // A copied selected bit would be missing from FSelectedCount.
        child.Flags &= ~(TViewNode::kSelected | TViewNode::kUnsorted);
        FOrder[first + row] = first + row;
    }
    return first;
}

void TNodeTree::MarkAllUnsorted() {
    for (TViewNode& n : FNodes)
        if (n.ChildCount >= 2) n.Flags |= TViewNode::kUnsorted;
}

bool TNodeTree::IsAncestor(TNodeId ancestor, TNodeId node) const {
    for (TNodeId p = FNodes[node].Parent; p != kNoNode; p = FNodes[p].Parent)
        if (p == ancestor) return true;
    return false;
}

bool TNodeTree::IsVisible(TNodeId id) const {
    for (TNodeId p = FNodes[id].Parent; p != kNoNode && p != kRootNode; p = FNodes[p].Parent)
        if (!FNodes[p].IsExpanded()) return false;
    return id != kRootNode;
}

bool TNodeTree::SetExpanded(TNodeId id, bool expanded) {
    if (id == kRootNode) return false;
    if (!expanded) {
        FNodes[id].Flags &= ~TViewNode::kExpanded;
        return true;
    }
    if (FNodes[id].Depth >= kMaxOpenDepth) return false;
    FNodes[id].Flags |= TViewNode::kExpanded;
    return true;
}

bool TNodeTree::ExpandAll() {
    bool all = true;
    for (size_t id = 1; id < FNodes.size(); ++id) {
        // A node whose children are still unbuilt has ChildCount 0 too: it stays as it is and does
        // not make the result false.
        if (FNodes[id].ChildCount == 0) continue;
        if (FNodes[id].Depth < kMaxOpenDepth)
            FNodes[id].Flags |= TViewNode::kExpanded;
        else
            all = false;
    }
    return all;
}

void TNodeTree::CollapseSubtree(TNodeId id) {
    Walk(id, [&](TNodeId n) {
        SetExpanded(n, false);
        return true;
    });
}

void TNodeTree::MakeVisible(TNodeId id) {
    for (TNodeId p = FNodes[id].Parent; p != kNoNode; p = FNodes[p].Parent)
        SetExpanded(p, true);
}

void TNodeTree::SetSelected(TNodeId id, bool selected) {
    if (id == kRootNode || FNodes[id].IsSelected() == selected) return;
    // The early return leaves only a real change, so the toggle and the count agree.
    FNodes[id].Flags ^= TViewNode::kSelected;
    selected ? ++FSelectedCount : --FSelectedCount;
}

void TNodeTree::ClearSelection() {
    if (FSelectedCount == 0) return;
    for (TViewNode& n : FNodes)
        n.Flags &= ~TViewNode::kSelected;
    FSelectedCount = 0;
}

std::vector<TNodeId> TNodeTree::SelectedNodes() const {
    std::vector<TNodeId> selected;
    if (FSelectedCount == 0) return selected;
    selected.reserve(FSelectedCount);
    Walk(kRootNode, [&](TNodeId id) {
        if (FNodes[id].IsSelected()) selected.push_back(id);
        // Once the last selected node is found, the walk just empties its stack and descends no
        // further.
        return selected.size() < FSelectedCount;
    });
    return selected;
}

}  // namespace plenova
