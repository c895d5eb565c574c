#include "views/view_state.h"

#include <unordered_map>
#include <unordered_set>

namespace plenova {

namespace {

TRememberedNode Remember(const TFolderTree& tree, TNodeId id) {
    return {tree.FullPath(id), tree.Nodes().Node(id).IsGroup()};
}

// Every remembered path and every prefix of it that ends before or after a
// separator: the walk descends only where one of them lies.
std::unordered_set<std::u16string> Prefixes(const TViewState& state) {
    std::unordered_set<std::u16string> prefixes;
    auto add = [&](const std::u16string& path) {
        prefixes.insert(path);
        for (size_t i = 0; i < path.size(); ++i) {
            if (path[i] != u'/' && path[i] != u'\\') continue;
            prefixes.insert(path.substr(0, i));
            prefixes.insert(path.substr(0, i + 1));
        }
    };
    for (const auto& n : state.Visible)
        add(n.Path);
    for (const auto& n : state.TreeSelected)
        add(n.Path);
    return prefixes;
}

// Remembered path -> bit 1 for a plain node, bit 2 for a group node.
std::unordered_map<std::u16string, int> Marks(const std::vector<TRememberedNode>& nodes) {
    std::unordered_map<std::u16string, int> marks;
    for (const auto& n : nodes)
        marks[n.Path] |= n.Group ? 2 : 1;
    return marks;
}

bool Marked(const std::unordered_map<std::u16string, int>& marks, const std::u16string& path,
            bool group) {
    const auto it = marks.find(path);
    return it != marks.end() && (it->second & (group ? 2 : 1)) != 0;
}

}  // namespace

TViewState SaveViewState(const TFolderTree& tree, const TFileList& files, TNodeId zoomRoot) {
    TViewState state;
    const TNodeTree& nodes = tree.Nodes();
    nodes.Walk(kRootNode, [&](TNodeId id) {
        if (id == kRootNode) return true;
        const TViewNode& n = nodes.Node(id);
        if (!n.Record->Deleted) state.Visible.push_back(Remember(tree, id));
        return n.IsExpanded();
    });
    for (TNodeId id : nodes.SelectedNodes())
        if (!nodes.Node(id).Record->Deleted) state.TreeSelected.push_back(Remember(tree, id));
    for (TNodeId id : files.Nodes().SelectedNodes())
        if (!files.Record(id).Deleted) state.FileListSelected.push_back(files.FullPath(id));
    if (zoomRoot != kNoNode) state.ZoomRoot = Remember(tree, zoomRoot);
    return state;
}

bool RestoreViewState(TFolderTree& tree, TFileList& files, const TViewState& state) {
    if (state.Empty() || state.Visible.empty() || tree.TopLevelNodes().empty() ||
        tree.FullPath(tree.TopLevelNodes()[0]) != state.Visible.front().Path)
        return false;
    const auto prefixes = Prefixes(state);
    const auto visible = Marks(state.Visible);
    const auto selected = Marks(state.TreeSelected);
    TNodeTree& nodes = tree.Nodes();
    std::vector<TNodeId> toShow, toSelect;
    // The folder tree's own walk builds the nodes along the remembered paths.
    tree.Walk(kRootNode, [&](TNodeId id) {
        if (id == kRootNode) return true;
        const std::u16string path = tree.FullPath(id);
        if (!prefixes.count(path)) return false;
        const bool group = nodes.Node(id).IsGroup();
        if (Marked(visible, path, group)) toShow.push_back(id);
        if (Marked(selected, path, group)) toSelect.push_back(id);
        return true;
    });
    for (TNodeId id : toShow)
        nodes.MakeVisible(id);
    for (TNodeId id : toSelect)
        nodes.SetSelected(id, true);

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
