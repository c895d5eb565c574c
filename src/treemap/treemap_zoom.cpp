#include "treemap/treemap_zoom.h"

#include "views/node_lookup.h"

namespace plenova {

TNodeId ZoomTarget(const TFolderTree& tree) {
    const TNodeTree& nodes = tree.Nodes();
    if (nodes.SelectedCount() == 0) return kNoNode;
    TNodeId target = kNoNode;
    // Only built nodes can be selected: the walk stays among them.
    nodes.Walk(kRootNode, [&](TNodeId id) {
        if (target != kNoNode) return false;
        const TViewNode& n = nodes.Node(id);
        if (id == kRootNode || !n.IsSelected() || n.Record->Deleted) return true;
        if (n.IsGroup())
            target = n.Parent;  // a "Files in" node: its folder
        else if (n.Record->IsFolder())
            target = id;
        else
            target = n.Parent;  // a file: its folder or "Files in" node
        return false;
    });
    return target == kRootNode ? kNoNode : target;
}

TNodeId UnzoomTarget(const TFolderTree& tree, TNodeId zoom) {
    const TNodeTree& nodes = tree.Nodes();
    if (zoom == kNoNode || zoom >= nodes.Size()) return kNoNode;
    TNodeId parent = nodes.Node(zoom).Parent;
    if (parent != kRootNode && parent != kNoNode && nodes.Node(parent).IsGroup())
        parent = nodes.Node(parent).Parent;
    return parent == kRootNode || parent == kNoNode ? kNoNode : parent;
}

}  // namespace plenova
