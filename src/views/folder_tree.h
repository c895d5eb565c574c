// The folder tree: one top-level node per scan source, the hierarchy below it,
// and a folder's files either listed directly or gathered under one "Files
// in" group node.
//
// Loading comes in two forms. The full load (exports and jobs) builds every
// node and sorts every folder. The lazy load (the window's) creates the
// top-level nodes only; a node's children are built from its record's
// Children list, and a folder's children sorted, when they are first asked
// for through Children/ChildAt/ChildCount/RowOf/Walk. Either way the
// records' Children lists stay as the scan left them: the treemap draws
// from them. Building and sorting are the non-const calls; through a const
// tree nothing changes, so a tree built whole (BuildAll) may be read by
// several threads. Nodes() shows only what is built; a consumer that walks
// the whole tree through Nodes() calls BuildAll() first.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/ntfs_files.h"
#include "views/node_tree.h"
#include "views/record_notes.h"
#include "views/size_format.h"
#include "views/tree_comparison.h"
#include "views/tree_item.h"
#include "views/view_source.h"

namespace plenova {

enum TTreeColumn : int {
    kTreeFolder = 0,
    kTreePercent = 1,
    kTreeSize = 2,
    kTreeFiles = 3,
    kTreeModified = 4,
    kTreeAttributes = 5,
    kTreeFolders = 6,
    kTreeItems = 7,
    kTreeAllocated = 8,
    kTreePermissions = 9,
    kTreeOwner = 10,
    kTreeGroup = 11,
    // While the scan is compared with an earlier one: the size then, the
    // change and the change as a share of the size then.
    kTreeBefore = 12,
    kTreeChange = 13,
    kTreeChangePercent = 14,
    kTreeColumnCount = 15,
};

struct TTreeLoadOptions {
    int32_t FileNodeMinGroupSize = kDefaultFileNodeMinGroupSize;  // 0 = no group nodes
    bool FoldersOnlyFilter = false;  // an active folders-only filter disables groups too
    // Build nodes when they are first asked for (the window) instead of all
    // at once (exports and jobs).
    bool Lazy = false;
    // The order the tree is loaded in: the view's, so that it is sorted
    // where the tree is loaded, off the GUI thread.
    TTreeColumn SortColumn = kTreeAllocated;
    bool SortDescending = true;
    // Whole percent of records loaded, reported once loading has taken 4 s.
    std::function<void(int)> OnProgress;
};

// Geometry and colour of the "% of Parent" bar inside its cell.
struct TPercentBar {
    int Indent = 0;
    int Width = 0;
    int Height = 0;
    uint32_t Colour = 0;  // 0xBBGGRR
    uint32_t FrameColour = 0;
};

struct TSelectionTotals {
    int64_t Files = 0;
    uint64_t Size = 0;
    uint64_t Allocated = 0;
    size_t Items = 0;  // records collected
};

class TFolderTree {
  public:
    TFolderTree() = default;
    TFolderTree(const TFolderTree&) = delete;
    TFolderTree& operator=(const TFolderTree&) = delete;
    // Rebuilds the tree from the stores. Returns the error text ("No MFT root
    // found!") when a store has no root; the stores before it stay loaded.
    std::u16string LoadTree(TNTFS_FILES_ARRAY& stores, const TTreeLoadOptions& options = {});
    // Drops every node and group record.
    void Clear();

    TNodeTree& Nodes() { return FNodes; }
    const TNodeTree& Nodes() const { return FNodes; }
    const std::vector<TViewSource>& Sources() const { return FSources; }
    // The sources' nodes, in the tree's order (kept sorted as it changes).
    std::span<const TNodeId> TopLevelNodes() const { return FNodes.Children(kRootNode); }

    // --- the hierarchy, built and sorted on first access ---
    // A node's children in displayed order. The span stays valid until the
    // next node is built.
    std::span<const TNodeId> Children(TNodeId id);
    TNodeId ChildAt(TNodeId parent, uint32_t row) { return Children(parent)[row]; }
    uint32_t ChildCount(TNodeId id) { return static_cast<uint32_t>(Children(id).size()); }
    // The node's displayed position among its parent's children.
    uint32_t RowOf(TNodeId id);
    // Whether the node has children, without building them.
    bool HasChildren(TNodeId id) const;
    // Depth-first in displayed order, parent before children, building as it
    // descends. visit(id) returns whether to descend into the node.
    template <class Visit>
    void Walk(TNodeId start, Visit visit);
    // Builds and sorts every node not built yet.
    void BuildAll();
    // Builds the children of every expanded node: what a view can show,
    // for consumers that walk Nodes() by expansion.
    void BuildExpanded();
    bool FullyBuilt() const { return FUnbuilt == 0; }
    const TMFT_RECORD& Record(TNodeId id) const { return *FNodes.Node(id).Record; }
    TNTFS_FILES& StoreOf(TNodeId id) const { return *FSources[FNodes.Node(id).Source].Store; }
    // The record's full path; a group node gives its folder's path.
    std::u16string FullPath(TNodeId id) const;
    bool IsSourceRoot(TNodeId id) const { return FNodes.Node(id).Parent == kRootNode; }

    // The group records and their nodes, in creation order.
    const std::vector<PMFT_RECORD>& FileNodes() const { return FFileNodes; }
    const std::vector<TNodeId>& FileNodesTree() const { return FFileNodesTree; }
    // Gives every group record its folder's current own-file totals again.
    void RefreshGroupRecords();

    // --- sorting ---
    TTreeColumn SortColumn() const { return FSortColumn; }
    bool SortDescending() const { return FSortDescending; }
    void SetSort(TTreeColumn column, bool descending);
    // Re-sorts every node's children by the current column and direction;
    // a lazy tree re-sorts each folder when it is next asked for.
    void Sort();
    // A header click: the sort column reverses, another column starts in its
    // first-click direction. False (and nothing changes) outside the columns.
    bool HeaderClick(int column);
    // Order of two siblings for a column, ascending, ties by name.
    int CompareNodes(TNodeId a, TNodeId b, TTreeColumn column) const;
    // What a node shows and is sorted by.
    TTreeRow SortRow(TNodeId id) const;
    TTreeItem ItemOf(TNodeId id) const { return SortRow(id).Item; }
    // How folders' files are gathered in this tree.
    const TFileGrouping& Grouping() const { return FGrouping; }
    // The earlier scan the rows are compared with (none: not compared). The
    // comparison is the caller's and outlives its use here; the order is
    // made again when the tree is sorted by a change column.
    void SetComparison(const TTreeComparison* comparison);
    const TTreeComparison* Comparison() const { return FComparison; }

    // --- cells ---
    // drives: the drive list's entries when the sources are drives, for the
    // roots' names; empty for other targets.
    QString CellText(TNodeId id, TTreeColumn column, const TSizeFormat& format,
                     const QStringList& drives = {}) const;
    // The text of a change column for what the row shows; empty while the
    // tree is not compared.
    QString ChangeText(const TTreeItem& item, TTreeColumn column, const TSizeFormat& format) const;
    // The row's hint (RecordNote): why a folder is incomplete, that a file is
    // sparse; empty for the rest and for a group.
    QString RowNote(TNodeId id, const TSizeFormat& format) const;
    // "% of Parent" of the node: of the parent's size when sorted by size, else
    // of its allocation; a file in a group is measured against its folder's
    // own files.
    double PercentOfParent(TNodeId id) const;
    TPercentBar PercentBar(TNodeId id, int cellWidth, int cellHeight, bool darkTheme) const;
    // The allocated cell shows a record the store does not count in
    // parentheses and dimmed.
    bool IsAllocatedDimmed(TNodeId id) const { return Record(id).DoNotCountFlag; }

    // --- selection and navigation ---
    // Selects the focused node, then totals the selection in tree order:
    // deleted records and nodes below collected ones are left out, a group
    // stands for its files.
    TSelectionTotals UpdateTreeSelectionTotals();
    // The same totals without touching the selection.
    TSelectionTotals SelectionTotals() const;
    // "Selected Files: n  Total Size: s  Allocated: a", empty for nothing.
    static QString SelectionTotalsText(const TSelectionTotals& totals, const TSizeFormat& format);
    // Select Parent: selects the focused node's parent (its folder for a node
    // in a group) and remembers the node. False on a source root.
    bool SelectParent();
    bool CanReselectChild() const { return FRememberedChild != kNoNode; }
    bool ReselectChild();
    // Any other selection change of node forgets the remembered child unless
    // it concerns that child.
    void SelectionChangedBy(TNodeId node);
    // Clears the selection and the focus and collapses everything, keeping a
    // single source's top-level node expanded.
    void ResetExpansion();
    // Every folder opened, as deep as nodes open (false when some stayed
    // closed, see kMaxOpenDepth).
    bool ExpandAll() {
        BuildAll();
        return FNodes.ExpandAll();
    }
    // Selects every file node whose extension equals one of exts (ignoring
    // case); empty or over-long extensions select nothing.
    void SelectFilesOfExtensions(const std::vector<std::u16string>& exts);

  private:
    // Creates the node's children when it has none yet; false when it was
    // built already.
    bool Build(TNodeId id);
    void AddChildrenOf(TNodeId id);
    void AddGroupFiles(TNodeId group);
    // Flags a new node unbuilt when its record may have children.
    void MarkUnbuilt(TNodeId id);
    void EnsureSorted(TNodeId id);
    void SortPending();
    void BuildAll(const std::function<void(int)>& onProgress, size_t records);
    PMFT_RECORD NewGroupRecord(const TMFT_RECORD& folder);

    // Built on demand; see the file comment.
    TNodeTree FNodes;
    std::deque<TMFT_RECORD> FGroupRecords;
    std::deque<TFolderPart> FGroupParts;  // the i-th is the i-th group record's
    std::vector<PMFT_RECORD> FFileNodes;
    std::vector<TNodeId> FFileNodesTree;
    size_t FUnbuilt = 0;
    std::vector<TViewSource> FSources;
    TFileGrouping FGrouping;
    const TTreeComparison* FComparison = nullptr;
    TTreeColumn FSortColumn = kTreeAllocated;
    bool FSortDescending = true;
    TNodeId FRememberedChild = kNoNode;
};

template <class Visit>
void TFolderTree::Walk(TNodeId start, Visit visit) {
    WalkDepthFirst(
        start, [this](TNodeId id) { return Children(id); }, visit);
}

// Throws std::logic_error unless every node of the tree is built and sorted
// (BuildAll): what a consumer of the whole tree through Nodes() needs.
void RequireBuiltWhole(const TFolderTree& tree);

// The record a "Files in" group shows: its folder's, with the folder's own
// files as its whole content (their totals in part) and no children.
void MakeGroupRecord(const TMFT_RECORD& folder, TMFT_RECORD& g, TFolderPart& part);

// Order of two rows for a column, ascending, ties by name; a group goes
// after everything by name (before, sorted descending). The change columns
// order by the comparison given (a new row has no size then and grew
// without bound); without one they tie.
int CompareTreeRows(const TTreeRow& a, const TTreeRow& b, TTreeColumn column,
                    const TTreeComparison* comparison = nullptr);

// Whether row a is listed before row b among siblings sorted by column in
// the direction given; rows equal in it keep the order they were made in
// (position: folders first, then the group or the files, each in the
// records' order), reversed when descending.
inline bool TreeRowBefore(const TTreeRow& a, size_t positionA, const TTreeRow& b, size_t positionB,
                          TTreeColumn column, bool descending,
                          const TTreeComparison* comparison = nullptr) {
    const int order = CompareTreeRows(a, b, column, comparison);
    if (order != 0) return descending ? order > 0 : order < 0;
    return descending ? positionA > positionB : positionA < positionB;
}

// Fill colour of a percentage bar at a depth: the depth palette less 0x3030,
// in the dark theme that colour's grey at 0.7 of its luminance.
uint32_t PercentBarColour(int depth, bool darkTheme);

// The name a source root shows: for drive sources, the drive list's entry
// for its path ("[X:]" for a Windows drive path "X:\", "[mount point]" for a
// mount point); any other path unchanged.
QString RootDisplayName(const QString& path, const QStringList& drives);

}  // namespace plenova
