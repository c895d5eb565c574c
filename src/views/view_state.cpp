#include "views/view_state.h"

#include <unordered_map>
#include <unordered_set>

namespace plenova {

namespace {

// Builds the remembered tree: a node is added once, after its parent.
class TRecorder {
  public:
    TRecorder(const TFolderTree& tree, TViewState& state)
        : FTree(tree), FState(state), FIndex(tree.Nodes().Size(), -1) {}

    // The node's index, added (after its ancestors) when new.
    int32_t Add(TNodeId id) {
        // The ancestors not remembered yet, nearest first; none is a recursion
        // however deep the node lies.
        FChain.clear();
        for (TNodeId up = id; up != kRootNode && FIndex[up] < 0; up = FTree.Nodes().Node(up).Parent)
            FChain.push_back(up);
        for (auto it = FChain.rbegin(); it != FChain.rend(); ++it)
            Append(*it);
        return FIndex[id];
    }
    void Mark(TNodeId id, uint8_t flag) { FState.Nodes[size_t(Add(id))].Flags |= flag; }

  private:
    void Append(TNodeId id) {
        const TViewNode& node = FTree.Nodes().Node(id);
        TViewState::TNode entry;
        entry.Parent = node.Parent == kRootNode ? -1 : FIndex[node.Parent];
        entry.Flags = node.IsGroup() ? TViewState::kGroup : 0;
        if (!node.IsGroup()) {
            entry.NameStart = static_cast<uint32_t>(FState.Names.size());
            if (FTree.IsSourceRoot(id))
                FState.Names += FTree.FullPath(id);
            else
                FState.Names += FTree.Record(id).Name();
            entry.NameLength = static_cast<uint32_t>(FState.Names.size() - entry.NameStart);
        }
        FIndex[id] = static_cast<int32_t>(FState.Nodes.size());
        FState.Nodes.push_back(entry);
    }

    const TFolderTree& FTree;
    TViewState& FState;
    std::vector<int32_t> FIndex;  // node id -> remembered index, -1 when not remembered
    std::vector<TNodeId> FChain;
};

// The new tree's child of parent that a remembered node stands for. A
// parent with many remembered children is looked up through a map of its
// children's names, built once.
class TMatcher {
  public:
    explicit TMatcher(TFolderTree& tree) : FTree(tree) {}

    // A folder's files move into or out of its group node when a filter or
    // a rescan changes how many there are: a remembered group without a
    // group in the new tree stands for the folder itself (see Restore), and
    // a file not found among the folder's children is looked for in its
    // group.
    TNodeId Find(TNodeId parent, const TViewState& state, const TViewState::TNode& node,
                 size_t rememberedSiblings) {
        if (node.Flags & TViewState::kGroup) return GroupOf(parent);
        const std::u16string_view name = state.NameOf(node);
        const TNodeId found = FindByName(parent, name, rememberedSiblings);
        if (found != kNoNode || FTree.Nodes().Node(parent).IsGroup()) return found;
        const TNodeId group = GroupOf(parent);
        return group == kNoNode ? kNoNode : FindByName(group, name, rememberedSiblings);
    }

  private:
    // Looked for once per folder: many names may miss in one folder.
    TNodeId GroupOf(TNodeId parent) {
        auto [it, fresh] = FGroups.try_emplace(parent, kNoNode);
        if (fresh)
            for (TNodeId child : FTree.Children(parent))
                if (FTree.Nodes().Node(child).IsGroup()) it->second = child;
        return it->second;
    }

    TNodeId FindByName(TNodeId parent, std::u16string_view name, size_t rememberedSiblings) {
        const std::span<const TNodeId> children = FTree.Children(parent);
        if (rememberedSiblings <= 4) {
            for (TNodeId child : children)
                if (!FTree.Nodes().Node(child).IsGroup() && FTree.Record(child).Name() == name)
                    return child;
            return kNoNode;
        }
        auto [it, fresh] = FMaps.try_emplace(parent);
        if (fresh)
            for (TNodeId child : children)
                if (!FTree.Nodes().Node(child).IsGroup())
                    it->second.emplace(FTree.Record(child).Name(), child);
        const auto found = it->second.find(name);
        return found == it->second.end() ? kNoNode : found->second;
    }

    TFolderTree& FTree;
    std::unordered_map<TNodeId, std::unordered_map<std::u16string_view, TNodeId>> FMaps;
    std::unordered_map<TNodeId, TNodeId> FGroups;
};

}  // namespace

TViewState SaveViewState(const TFolderTree& tree, const TFileList& files) {
    TViewState state;
    const TNodeTree& nodes = tree.Nodes();
    TRecorder recorder(tree, state);
    nodes.Walk(kRootNode, [&](TNodeId id) {
        if (id == kRootNode) return true;
        const TViewNode& n = nodes.Node(id);
        if (!n.Record->Deleted) recorder.Mark(id, TViewState::kShown);
        return n.IsExpanded();
    });
    for (TNodeId id : nodes.SelectedNodes())
        if (!nodes.Node(id).Record->Deleted) recorder.Mark(id, TViewState::kSelected);
    for (TNodeId id : files.Nodes().SelectedNodes())
        if (!files.Record(id).Deleted) state.FileListSelected.push_back(files.FullPath(id));
    return state;
}

bool RestoreViewState(TFolderTree& tree, TFileList& files, const TViewState& state) {
    const auto& remembered = state.Nodes;
    if (remembered.empty() || remembered.front().Parent != -1 || tree.TopLevelNodes().empty() ||
        tree.FullPath(tree.TopLevelNodes()[0]) != state.NameOf(remembered.front()))
        return false;
    // How many remembered children each remembered node has.
    std::vector<uint32_t> children(remembered.size(), 0);
    for (const auto& node : remembered)
        if (node.Parent >= 0) ++children[size_t(node.Parent)];

    TMatcher matcher(tree);
    std::vector<TNodeId> found(remembered.size(), kNoNode);
    std::vector<bool> standIn(remembered.size(), false);
    for (size_t i = 0; i < remembered.size(); ++i) {
        const TViewState::TNode& node = remembered[i];
        if (node.Parent < 0) {
            for (TNodeId top : tree.TopLevelNodes())
                if (tree.FullPath(top) == state.NameOf(node)) found[i] = top;
            continue;
        }
        const TNodeId parent = found[size_t(node.Parent)];
        if (parent == kNoNode) continue;
        found[i] = matcher.Find(parent, state, node, children[size_t(node.Parent)]);
        // A group gone from the new tree: its files are the folder's own
        // children now.
        if (found[i] == kNoNode && (node.Flags & TViewState::kGroup)) {
            found[i] = parent;
            standIn[i] = true;
        }
    }

    // Every folder above a shown node opens; a folder reached once has all of
    // its own ancestors opened already.
    TNodeTree& nodes = tree.Nodes();
    std::vector<bool> opened(nodes.Size(), false);
    for (size_t i = 0; i < remembered.size(); ++i) {
        const TNodeId id = found[i];
        if (id == kNoNode) continue;
        // A group shown in its folder, now the folder itself: the folder
        // was open, so it opens with everything above it.
        if (remembered[i].Flags & TViewState::kShown)
            for (TNodeId up = standIn[i] ? id : nodes.Node(id).Parent;
                 up != kRootNode && !opened[up]; up = nodes.Node(up).Parent) {
                nodes.SetExpanded(up, true);
                opened[up] = true;
            }
        if ((remembered[i].Flags & TViewState::kSelected) && !standIn[i])
            nodes.SetSelected(id, true);
    }

    if (!state.FileListSelected.empty()) {
        const std::unordered_set<std::u16string> wanted(state.FileListSelected.begin(),
                                                        state.FileListSelected.end());
        TNodeTree& rows = files.Nodes();
        rows.Walk(kRootNode, [&](TNodeId id) {
            if (id != kRootNode && wanted.count(files.FullPath(id))) rows.SetSelected(id, true);
            return true;
        });
    }
    return true;
}

}  // namespace plenova
