/*
 * Turns the selected nodes into a list of paths, each with the node it stands for.
 * CollectSelection feeds the nodes in tree order to the collector's Add, which drops or expands
 * them by the options; Take picks an item's own path or its folder's, and AddItem stores it and
 * notes the node in FListed. SkipNested depends on that order: an ancestor has to be listed before
 * the nodes below it are tested.
 */
#include "views/selection.h"

#include <unordered_set>

namespace plenova {

namespace {

constexpr size_t kMaxShortPath = 260;

class TSelectionCollector {
  public:
    // The collector keeps references to all three arguments, so they must outlive it.
    TSelectionCollector(const TNodeTree& nodes, const std::vector<TViewSource>& sources,
                        const TSelectionOptions& options)
        : FNodes(nodes), FSources(sources), FOptions(options) {}

    void Add(TNodeId id) {
        const TViewNode& n = FNodes.Node(id);
        if (n.Record->Deleted) return;
        if (FOptions.SkipNested && Nested(id)) return;
        if (!n.IsGroup() || FOptions.KeepGroupNodes) {
            Take(id);
            return;
        }
        if (FOptions.FolderOfFiles) {
            AddItem(SourcePath(FSources, n.Source, FNodes.ParentRecordOf(id)), n.Parent, true);
            return;
        }
        for (TNodeId child : FNodes.Children(id))
            if (!FNodes.Node(child).Record->Deleted) Take(child);
    }

    std::vector<TSelectionItem> Items;

  private:
    void Take(TNodeId id) {
        const TViewNode& n = FNodes.Node(id);
        const PMFT_RECORD folder = FNodes.ParentRecordOf(id);
        // A file without a parent record keeps its own path even when folders are asked for.
        if (FOptions.FolderOfFiles && !n.Record->IsFolder() && folder) {
            AddItem(SourcePath(FSources, n.Source, folder), FolderNodeOf(id), true);
            return;
        }
        AddItem(SourcePath(FSources, n.Source, n.Record), id, false);
    }

    // The node of the file's folder: an ancestor showing its parent record
    // (the file list has none).
    TNodeId FolderNodeOf(TNodeId id) const {
        const PMFT_RECORD folder = FNodes.ParentRecordOf(id);
        for (TNodeId p = FNodes.Node(id).Parent; p != kNoNode && p != kRootNode;
             p = FNodes.Node(p).Parent)
            if (FNodes.Node(p).Record == folder && !FNodes.Node(p).IsGroup()) return p;
        return kNoNode;
    }

    // Starts at id itself: files listed through their selected group are then not listed again
    // when they are selected too.
    bool Nested(TNodeId id) const {
        for (TNodeId p = id; p != kNoNode && p != kRootNode; p = FNodes.Node(p).Parent)
            if (FListed.count(p)) return true;
        return false;
    }

    void AddItem(std::u16string path, TNodeId node, bool folderOfFile) {
        // Consecutive files of one folder give one item.
        if (folderOfFile && !Items.empty() && Items.back().Path == path) return;
        if (FOptions.LongPathForm) path = LongPathForm(std::move(path));
        Items.push_back({std::move(path), node});
        if (node != kNoNode) FListed.insert(node);
    }

    const TNodeTree& FNodes;
    const std::vector<TViewSource>& FSources;
    const TSelectionOptions& FOptions;
    std::unordered_set<TNodeId> FListed;
};

bool IsWindowsPath(std::u16string_view path) {
    return (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') ||
           (path.size() >= 2 && path[1] == u':');
}

}  // namespace

std::vector<TSelectionItem> CollectSelection(const TNodeTree& nodes,
                                             const std::vector<TViewSource>& sources,
                                             const TSelectionOptions& options) {
    TSelectionCollector collector(nodes, sources, options);
    for (TNodeId id : nodes.SelectedNodes())
        collector.Add(id);
    // Items is a member, so without std::move the whole list would be copied.
    return std::move(collector.Items);
}

// Changes only Windows paths longer than kMaxShortPath: one starting with C:\dir then starts with
// \\?\C:\dir, and one starting with \\server\share with \\?\UNC\server\share, the prefix replacing
// the two leading backslashes.
std::u16string LongPathForm(std::u16string path) {
    if (path.size() <= kMaxShortPath || !IsWindowsPath(path)) return path;
    if (path[0] == u'\\' && path[1] == u'\\') return u"\\\\?\\UNC\\" + path.substr(2);
    return u"\\\\?\\" + path;
}

}  // namespace plenova
