/*
 * Finds tree nodes and records from paths, items or addresses, and turns a node into an address
 * that can be looked up later. Path lookups descend one name at a time and prefer an exact name to
 * one that differs only by case folding; item lookups climb the record's parents to a top-level
 * node and then descend by record pointer. Both ask the tree for children as they go, so a lookup
 * may build nodes and end spans taken earlier. Files gathered in a group node are found through
 * that group.
 */
#include "views/node_lookup.h"

#include <vector>

#include "engine/name_fold.h"

namespace plenova {

namespace {

// Compares one UTF-16 unit at a time, so names of different length are never equal.
bool FoldedEqual(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    const uint16_t* fold = NameFoldTable();
    for (size_t i = 0; i < a.size(); ++i)
        if (fold[static_cast<uint16_t>(a[i])] != fold[static_cast<uint16_t>(b[i])]) return false;
    return true;
}

struct TSplit {
    std::u16string_view head, rest;
};

// Both parts are views into path and live no longer than its text. A path without a separator and
// one that ends in it both give an empty rest: "a" and "a/" split alike.
TSplit SplitFirst(std::u16string_view path, char16_t separator) {
    const size_t at = path.find(separator);
    if (at == std::u16string_view::npos) return {path, {}};
    return {path.substr(0, at), path.substr(at + 1)};
}

constexpr size_t kNone = static_cast<size_t>(-1);

// Position of the candidate named exactly name, else of the first whose name
// folds to it; kNone when there is neither.
template <class Range, class NameOf>
size_t PickByName(const Range& candidates, std::u16string_view name, NameOf nameOf) {
    size_t folded = kNone;
    size_t i = 0;
    for (const auto& c : candidates) {
        const std::u16string_view candidateName = nameOf(c);
        // An exact name wins even after a folded match was noted, which matters where names may
        // differ by case alone. Among "README" and "readme", "readme" gives 1 and "Readme" gives
        // 0.
        if (candidateName == name) return i;
        if (folded == kNone && FoldedEqual(candidateName, name)) folded = i;
        ++i;
    }
    return folded;
}

TNodeId FindBelow(TFolderTree& tree, TNodeId parent, std::u16string_view path, char16_t separator) {
    const TNodeTree& nodes = tree.Nodes();
    const TSplit split = SplitFirst(path, separator);
    // Ids, not a span: looking below a child builds nodes.
    const auto span = tree.Children(parent);
    const std::vector<TNodeId> children(span.begin(), span.end());
    // Only the last name can be a gathered file; earlier ones must be folders, which are never in
    // a group.
    if (split.rest.empty()) {
        // A file of a folder with a group node sits inside the group.
        for (TNodeId child : children) {
            if (!nodes.Node(child).IsGroup()) continue;
            const TNodeId found = FindBelow(tree, child, path, separator);
            if (found != kNoNode) return found;
        }
    }
    // A group record carries its folder's name, never a child's.
    const size_t pick = PickByName(children, split.head, [&](TNodeId id) {
        const TViewNode& n = nodes.Node(id);
        return n.IsGroup() ? std::u16string_view() : n.Record->Name();
    });
    // An empty name, as from a doubled separator, finds nothing. Without this test it would match
    // the empty name given to a group above.
    if (pick == kNone || split.head.empty()) return kNoNode;
    return split.rest.empty() ? children[pick]
                              : FindBelow(tree, children[pick], split.rest, separator);
}

// The child of parent showing record: inside the parent's group when the
// record is a file the group gathers.
TNodeId ChildShowing(TFolderTree& tree, TNodeId parent, const TMFT_RECORD* record) {
    TNodeId group = kNoNode;
    for (const TNodeId child : tree.Children(parent)) {
        const TViewNode& node = tree.Nodes().Node(child);
        if (node.IsGroup())
            group = child;
        else if (node.Record == record)
            return child;
    }
    // Folders stand beside the group, so its children are not built for one. The loop over the
    // parent's span has ended by now, so building them here is harmless to it.
    if (group == kNoNode || record->IsFolder()) return kNoNode;
    for (const TNodeId child : tree.Children(group))
        if (tree.Nodes().Node(child).Record == record) return child;
    return kNoNode;
}

}  // namespace

TNodeId FindNodeOfItem(TFolderTree& tree, const TTreeItem& item) {
    if (item.Empty()) return kNoNode;
    // The records from the item's up to the one a top-level node shows.
    std::vector<const TMFT_RECORD*> chain;
    TNodeId node = kNoNode;
    // Stops at the first record that a top-level node shows; running out of parents means the item
    // is not in this tree.
    for (const TMFT_RECORD* r = item.Record; r && node == kNoNode; r = r->ParentMFTRec) {
        chain.push_back(r);
        for (const TNodeId top : tree.TopLevelNodes())
            if (tree.Nodes().Node(top).Record == r) node = top;
    }
    if (node == kNoNode) return kNoNode;
    // The last entry is the top-level record itself, so the descent starts one before it. For
    // file, docs, root it looks for docs, then the file; an item that is the root makes no step.
    for (size_t i = chain.size() - 1; i-- > 0 && node != kNoNode;)
        node = ChildShowing(tree, node, chain[i]);
    if (node == kNoNode || !item.Group) return node;
    for (const TNodeId child : tree.Children(node))
        if (tree.Nodes().Node(child).IsGroup()) return child;
    return kNoNode;
}

TNodeId FindNodeByPath(TFolderTree& tree, std::u16string_view path) {
    for (TNodeId top : tree.TopLevelNodes()) {
        const char16_t separator = tree.StoreOf(top).FPathSeparator;
        std::u16string root = tree.FullPath(top);
        // The root must match exactly, case included; folding applies only to names below it.
        if (path == root) return top;
        // The added separator keeps "/data" from claiming "/database". A root such as "C:\"
        // already ends in one.
        if (root.empty() || root.back() != separator) root.push_back(separator);
        if (path.size() > root.size() && path.substr(0, root.size()) == root)
            return FindBelow(tree, top, path.substr(root.size()), separator);
    }
    return kNoNode;
}

// Walks the records alone and builds no nodes. The path starts below root and does not name it. A
// null child counts as nameless, and since empty names are refused it is never picked.
PMFT_RECORD FindRecordByPath(PMFT_RECORD root, std::u16string_view path, char16_t separator) {
    while (root) {
        const TSplit split = SplitFirst(path, separator);
        const auto children = root->Children();
        const size_t pick = PickByName(children, split.head, [](const TMFT_RECORD* r) {
            return r ? r->Name() : std::u16string_view();
        });
        if (pick == kNone || split.head.empty()) return nullptr;
        root = children[pick];
        if (split.rest.empty()) return root;
        path = split.rest;
    }
    return nullptr;
}

TNodeAddress AddressOf(const TFolderTree& tree, TNodeId id) {
    if (id == kNoNode || id == kRootNode || id >= tree.Nodes().Size()) return {};
    const TViewNode& node = tree.Nodes().Node(id);
    // A group has no path of its own, so it is addressed by its folder's path and a flag.
    if (node.IsGroup()) return {tree.FullPath(node.Parent), true};
    return {tree.FullPath(id), false};
}

TNodeId FindAddress(TFolderTree& tree, const TNodeAddress& address) {
    if (address.Empty()) return kNoNode;
    const TNodeId folder = FindNodeByPath(tree, address.Path);
    // When the folder has no group node now, the result is no node rather than the folder.
    if (folder == kNoNode || !address.Group) return folder;
    for (const TNodeId child : tree.Children(folder))
        if (tree.Nodes().Node(child).IsGroup()) return child;
    return kNoNode;
}

}  // namespace plenova
