/*
 * Builds a tree of view nodes over the records of one or more stores, creating a node's children
 * only when they are needed. LoadTree makes the top level; MarkUnbuilt flags nodes that may have
 * children, Build replaces the flag with child nodes, and FUnbuilt counts the flags still set.
 * Sorting is deferred in the same way: a level is flagged unsorted and EnsureSorted orders it on
 * demand. A folder's files may be gathered under a group node, whose record is the tree's own
 * altered copy of the folder's record. Selection and navigation work on the same nodes.
 */
#include "views/folder_tree.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "engine/file_name_encoding.h"
#include "engine/marked_text.h"
#include "engine/name_fold.h"
#include "engine/saturating.h"
#include "views/extension_summary.h"
#include "views/file_extension.h"
#include "views/posix_details.h"

namespace plenova {

namespace {

// A build that finishes within this time reports no progress at all.
constexpr auto kProgressDelay = std::chrono::milliseconds(4000);

bool Shown(const TMFT_RECORD* r) {
    return IsShownRecord(r);
}

// A group record counts its folder's own files as its whole content (in a
// folder part of its own).
void TakeOwnFileTotals(TMFT_RECORD& g, const TMFT_RECORD& folder) {
    // The part must already be attached to g. The subtree figures are filled from the folder's own
    // ones: a folder with 2 direct files and 50 in its whole subtree gives a group that counts 2.
    TFolderPart& part = *g.Folder;
    part.ThisFolderNumFiles = folder.ThisFolderNumFiles();
    part.ThisFolderNumDirs = folder.ThisFolderNumDirs();
    part.ThisFolderTotSize = folder.ThisFolderTotSize();
    part.ThisFolderTotSizeAlloc = folder.ThisFolderTotSizeAlloc();
    part.SubFoldersNumFiles = folder.ThisFolderNumFiles();
    part.SubFoldersNumDirs = folder.ThisFolderNumDirs();
    g.SubFoldersTotSize = folder.ThisFolderTotSize();
    g.SubFoldersTotSizeAlloc = folder.ThisFolderTotSizeAlloc();
}

}  // namespace

// Throws instead of building, so the cost of a full build stays the caller's decision.
void RequireBuiltWhole(const TFolderTree& tree) {
    if (!tree.FullyBuilt()) throw std::logic_error("the folder tree is not built whole");
}

namespace {

// The order of two rows by a change column: a new row has no size then
// (below every size) and grew without bound.
int CompareChanges(const TTreeComparison& comparison, const TTreeItem& a, const TTreeItem& b,
                   TTreeColumn column) {
    auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    const auto key = [&](const TTreeItem& item) -> double {
        const std::optional<uint64_t> then = comparison.SizeThen(item);
        switch (column) {
            case kTreeBefore:
                // An earlier size of 0 is valid, so a new row gets -1 to sort below it.
                return then ? static_cast<double>(*then) : -1.0;
            case kTreeChange:
                return static_cast<double>(comparison.Change(item));
            default:
                if (!then) return kUnbounded;
                // Without a percentage, growth ranks as unbounded and anything else as 0, so a row
                // that was empty and stayed empty does not rank with the new ones.
                return comparison.ChangePercent(item).value_or(
                    comparison.Change(item) > 0 ? kUnbounded : 0.0);
        }
    };
    // Compared directly, since a double cannot tell all integers above 2^53 apart.
    if (column == kTreeChange) return three(comparison.Change(a), comparison.Change(b));
    return three(key(a), key(b));
}

}  // namespace

// The order of steps matters: the part is attached before the copy, which keeps it, and the totals
// come last because they replace the copied subtree figures. With its children cleared, the
// group's files are reachable only through the folder's record. The part must live as long as g.
void MakeGroupRecord(const TMFT_RECORD& folder, TMFT_RECORD& g, TFolderPart& part) {
    g.Folder = &part;
    CopyMFTRecord(folder, g);  // keeps the part
    g.FileRecFlags = 0;
    g.Deleted = false;
    g.Filtered = false;
    g.DupFiles = nullptr;
    g.ClearChildren();
    TakeOwnFileTotals(g, folder);
}

// FUnbuilt has to return to 0 together with the nodes whose flags it counts. The sort order and
// the comparison are kept.
void TFolderTree::Clear() {
    FNodes.Clear();
    FSources.clear();
    FGroupRecords.clear();
    FGroupParts.clear();
    FFileNodes.clear();
    FFileNodesTree.clear();
    FUnbuilt = 0;
    FRememberedChild = kNoNode;
}

std::u16string TFolderTree::LoadTree(TNTFS_FILES_ARRAY& stores, const TTreeLoadOptions& options) {
    Clear();
    std::u16string error;
    std::vector<TViewSource> roots;
    for (const auto& store : stores) {
        PMFT_RECORD root = FindViewRoot(*store);
        if (!root) {
            // Stops at the first store without a root. Stores gathered before it still form a
            // tree, so an error does not mean an empty result.
            error = BytesToUtf16(TrNoop("No MFT root found!"));
            break;
        }
        FSources.push_back({store.get(), root});
        // A filtered root stays a source but gets no top-level node, so the two lists can differ
        // in length.
        if (!root->Filtered) roots.push_back({store.get(), root});
    }
    size_t records = 1;
    for (const TViewSource& s : FSources)
        records += s.Store->FFileList.size() + s.Store->FDirList.size();
    // Every record and at most one group per folder: the arrays never move
    // while the tree is built, so spans handed out stay valid.
    FNodes.Reserve(records);
    FGrouping = {!options.FoldersOnlyFilter, std::max(options.FileNodeMinGroupSize, 0)};
    FSortColumn = options.SortColumn;
    FSortDescending = options.SortDescending;

    TViewNode prototype;
    prototype.Depth = 1;
    const TNodeId first =
        FNodes.AddChildren(kRootNode, static_cast<uint32_t>(roots.size()), prototype);
    for (size_t i = 0; i < roots.size(); ++i) {
        const TNodeId id = first + static_cast<TNodeId>(i);
        TViewNode& node = FNodes.Node(id);
        node.Record = roots[i].Root;
        node.Date = roots[i].Root->ModifiedDate;
        node.Source = SourceOfRecord(FSources, roots[i].Root);
        MarkUnbuilt(id);
    }
    // The root's children are added here and not by Build, so the flag that Build would set is set
    // by hand.
    FNodes.Node(kRootNode).Flags |= TViewNode::kUnsorted;
    EnsureSorted(kRootNode);  // the top level is always in order
    if (!options.Lazy) {
        BuildAll(options.OnProgress,
                 stores.empty() ? 1 : std::max<size_t>(stores[0]->FFileList.size(), 1));
    }
    // A lone source opens at once. The second test covers a source whose root is filtered and so
    // has no node.
    if (FSources.size() == 1 && !TopLevelNodes().empty())
        FNodes.SetExpanded(TopLevelNodes()[0], true);
    return error;
}

void TFolderTree::BuildAll() {
    BuildAll({}, 1);
}

// The loop reads FNodes.Size() anew on each pass, because Build appends nodes that it must reach
// later. It ends early once FUnbuilt is 0, as the remaining nodes then have nothing to build.
void TFolderTree::BuildAll(const std::function<void(int)>& onProgress, size_t records) {
    const auto start = std::chrono::steady_clock::now();
    size_t counter = 1;
    int shownPercent = -1;
    // Nodes are created parent before children, so walking the ids in order
    // reaches every node after its parent (breadth first).
    for (TNodeId id = 1; id < FNodes.Size() && FUnbuilt > 0; ++id) {
        // Groups add nothing, as their files were already counted with the folder's children.
        if (!FNodes.Node(id).IsGroup()) counter += FNodes.Node(id).Record->Children().size();
        Build(id);
        // The clock is read only at every 16384th id, which keeps the loop cheap. With 50000 of
        // 200000 records counted, 25 is reported, and an unchanged percentage is not reported
        // again.
        if (onProgress && (id & 0x3FFF) == 0 &&
            std::chrono::steady_clock::now() - start > kProgressDelay) {
            const int percent =
                static_cast<int>(static_cast<double>(counter) / static_cast<double>(records) * 100);
            if (percent != shownPercent) onProgress(shownPercent = percent);
        }
    }
    SortPending();
}

// Children builds and sorts each expanded level, while a collapsed node is dropped before its
// children are created. The explicit stack keeps deep trees from using up the call stack.
void TFolderTree::BuildExpanded() {
    std::vector<TNodeId> pending(TopLevelNodes().begin(), TopLevelNodes().end());
    while (!pending.empty()) {
        const TNodeId id = pending.back();
        pending.pop_back();
        if (!FNodes.Node(id).IsExpanded()) continue;
        for (TNodeId child : Children(id))
            pending.push_back(child);
    }
}

bool TFolderTree::Build(TNodeId id) {
    if ((FNodes.Node(id).Flags & TViewNode::kUnbuilt) == 0) return false;
    // Cleared before the children are added and matched by one decrement, so a repeated call
    // returns false and FUnbuilt stays equal to the number of flagged nodes.
    FNodes.Node(id).Flags &= ~TViewNode::kUnbuilt;
    --FUnbuilt;
    if (FNodes.Node(id).IsGroup())
        AddGroupFiles(id);
    else
        AddChildrenOf(id);
    if (FNodes.Node(id).ChildCount >= 2) FNodes.Node(id).Flags |= TViewNode::kUnsorted;
    return true;
}

// The node's Record or group flag must be set before this call. A folder whose children are all
// hidden is flagged too, and Build then adds nothing; HasChildren makes the exact test.
void TFolderTree::MarkUnbuilt(TNodeId id) {
    TViewNode& n = FNodes.Node(id);
    const bool mayHaveChildren =
        n.IsGroup() || (n.Record->IsFolder() && !n.Record->Children().empty());
    if (!mayHaveChildren) return;
    n.Flags |= TViewNode::kUnbuilt;
    ++FUnbuilt;
}

// Build has to run first, since it sets the unsorted flag that EnsureSorted acts on.
std::span<const TNodeId> TFolderTree::Children(TNodeId id) {
    Build(id);
    EnsureSorted(id);
    return FNodes.Children(id);
}

// A row number depends on the order of the siblings, so the parent's level is sorted before it is
// read.
uint32_t TFolderTree::RowOf(TNodeId id) {
    const TNodeId parent = FNodes.Node(id).Parent;
    if (parent != kNoNode) EnsureSorted(parent);
    return FNodes.Node(id).Row;
}

// Answers without building, by the filter the build would use: any shown child counts for a
// folder, but only shown files for a group.
bool TFolderTree::HasChildren(TNodeId id) const {
    const TViewNode& n = FNodes.Node(id);
    if ((n.Flags & TViewNode::kUnbuilt) == 0) return n.ChildCount > 0;
    const auto children =
        n.IsGroup() ? FNodes.ParentRecordOf(id)->Children() : n.Record->Children();
    for (const TMFT_RECORD* c : children)
        if (Shown(c) && (!n.IsGroup() || !c->IsFolder())) return true;
    return false;
}

void TFolderTree::AddChildrenOf(TNodeId id) {
    const TViewNode parent = FNodes.Node(id);
    const TMFT_RECORD& rec = *parent.Record;
    const auto children = rec.Children();
    if (children.empty()) return;
    uint32_t folders = 0, files = 0;
    for (const TMFT_RECORD* c : children)
        if (Shown(c)) c->IsFolder() ? ++folders : ++files;
    const bool grouped = FGrouping.Groups(rec);
    // A group takes one node for all files: 3 folders and 5 files need 4 nodes grouped and 8
    // ungrouped. The block is allocated at once, so the filters that fill it must match the ones
    // that counted.
    const uint32_t count = folders + (grouped ? 1 : files);
    if (count == 0) return;

    TViewNode prototype;
    prototype.Depth = parent.Depth + 1;
    prototype.Source = parent.Source;
    TNodeId next = FNodes.AddChildren(id, count, prototype);
    auto place = [&](PMFT_RECORD c) {
        const TNodeId child = next++;
        TViewNode& node = FNodes.Node(child);
        node.Record = c;
        node.Date = c->ModifiedDate;
        MarkUnbuilt(child);
    };
    for (PMFT_RECORD c : children)
        if (Shown(c) && c->IsFolder()) place(c);
    if (grouped) {
        TViewNode& group = FNodes.Node(next);
        group.Flags |= TViewNode::kGroup;
        // The group sits at its folder's own depth and its files go 2 deeper. Under a folder of
        // depth 1, subfolders get 2, the group 1 and the group's files 3.
        group.Depth = parent.Depth;
        group.Record = NewGroupRecord(rec);
        for (const TMFT_RECORD* c : children)
            if (Shown(c) && !c->IsFolder()) group.Date = std::max(group.Date, c->ModifiedDate);
        // Pairs with the push in NewGroupRecord: entry i of both lists must belong to the same
        // group, which RefreshGroupRecords relies on.
        FFileNodesTree.push_back(next);
        MarkUnbuilt(next);
        return;
    }
    for (PMFT_RECORD c : children)
        if (Shown(c) && !c->IsFolder()) place(c);
}

void TFolderTree::AddGroupFiles(TNodeId group) {
    const TViewNode node = FNodes.Node(group);
    // The group's own record has no children, so the files are read from the folder's record.
    const auto children = FNodes.ParentRecordOf(group)->Children();
    uint32_t files = 0;
    for (const TMFT_RECORD* c : children)
        if (Shown(c) && !c->IsFolder()) ++files;
    if (files == 0) return;
    TViewNode prototype;
    prototype.Depth = node.Depth + 2;
    prototype.Source = node.Source;
    TNodeId next = FNodes.AddChildren(group, files, prototype);
    for (PMFT_RECORD c : children) {
        if (!Shown(c) || c->IsFolder()) continue;
        TViewNode& file = FNodes.Node(next++);
        file.Record = c;
        file.Date = c->ModifiedDate;
    }
}

// The node and FFileNodes keep the address of the new record, and the record that of its part, so
// both containers must leave their elements in place as they grow.
PMFT_RECORD TFolderTree::NewGroupRecord(const TMFT_RECORD& folder) {
    TMFT_RECORD& g = FGroupRecords.emplace_back();
    MakeGroupRecord(folder, g, FGroupParts.emplace_back());
    FFileNodes.push_back(&g);
    return &g;
}

// Only the totals are copied again; dates and the order of rows are left as they were.
void TFolderTree::RefreshGroupRecords() {
    for (size_t i = 0; i < FFileNodes.size(); ++i)
        TakeOwnFileTotals(*FFileNodes[i], *FNodes.ParentRecordOf(FFileNodesTree[i]));
}

std::u16string TFolderTree::FullPath(TNodeId id) const {
    return SourcePath(FSources, FNodes.Node(id).Source, FNodes.Node(id).Record);
}

// --- sorting ---

void TFolderTree::SetSort(TTreeColumn column, bool descending) {
    FSortColumn = column;
    FSortDescending = descending;
    Sort();
}

// On a partly built tree the lower levels stay flagged and are sorted when Children or RowOf asks
// for them.
void TFolderTree::Sort() {
    FNodes.MarkAllUnsorted();
    EnsureSorted(kRootNode);           // the top level is always in order
    if (FUnbuilt == 0) SortPending();  // a fully built tree is sorted at once
}

void TFolderTree::EnsureSorted(TNodeId id) {
    if ((FNodes.Node(id).Flags & TViewNode::kUnsorted) == 0) return;
    const TTreeColumn column = FSortColumn;
    const bool descending = FSortDescending;
    FNodes.SortChildrenOf(id, [&](TNodeId a, TNodeId b) {
        return TreeRowBefore(SortRow(a), a, SortRow(b), b, column, descending, FComparison);
    });
}

void TFolderTree::SortPending() {
    for (TNodeId id = 0; id < FNodes.Size(); ++id)
        EnsureSorted(id);
}

bool TFolderTree::HeaderClick(int column) {
    if (column < 0 || column >= kTreeColumnCount) return false;
    if (column == FSortColumn) {
        SetSort(FSortColumn, !FSortDescending);
    } else {
        const bool ascending = column == kTreeFolder || column == kTreeAttributes ||
                               column == kTreePermissions || column == kTreeOwner ||
                               column == kTreeGroup;
        SetSort(static_cast<TTreeColumn>(column), !ascending);
    }
    return true;
}

int TFolderTree::CompareNodes(TNodeId a, TNodeId b, TTreeColumn column) const {
    return CompareTreeRows(SortRow(a), SortRow(b), column, FComparison);
}

// The pointer is kept but not owned, so the comparison must outlive its use here. With null, the
// change columns fall back to name order.
void TFolderTree::SetComparison(const TTreeComparison* comparison) {
    FComparison = comparison;
    if (FSortColumn == kTreeBefore || FSortColumn == kTreeChange ||
        FSortColumn == kTreeChangePercent)
        Sort();
}

TTreeRow TFolderTree::SortRow(TNodeId id) const {
    const TViewNode& n = FNodes.Node(id);
    // A group node's record is the tree's own copy: the item names the folder.
    if (n.IsGroup()) return {{FNodes.ParentRecordOf(id), true}, n.Date};
    return {{n.Record, false}, n.Date};
}

int CompareTreeRows(const TTreeRow& a, const TTreeRow& b, TTreeColumn column,
                    const TTreeComparison* comparison) {
    const TMFT_RECORD& ra = *a.Item.Record;
    const TMFT_RECORD& rb = *b.Item.Record;
    auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    int order = 0;
    switch (column) {
        case kTreeBefore:
        case kTreeChange:
        case kTreeChangePercent:
            if (comparison) order = CompareChanges(*comparison, a.Item, b.Item, column);
            break;
        case kTreeFolder:
            // Ascending, the group follows its sibling folders. A folder gets at most one group,
            // so two siblings are never both groups.
            if (a.Item.Group) return 1;
            if (b.Item.Group) return -1;
            break;
        case kTreePercent:
        case kTreeAllocated:
            order = three(RowAllocated(a.Item), RowAllocated(b.Item));
            break;
        case kTreeSize:
            order = three(RowSize(a.Item), RowSize(b.Item));
            break;
        case kTreeFiles:
            order = three(RowFiles(a.Item), RowFiles(b.Item));
            break;
        case kTreeModified:
            order = three(a.Date, b.Date);
            break;
        case kTreeAttributes:
            order = three(ra.DOSAttrib, rb.DOSAttrib);
            break;
        case kTreePermissions:
            order = three(ra.Mode, rb.Mode);
            break;
        case kTreeOwner:
            order = CompareOwnerIndexes(ra.OwnerIndex, rb.OwnerIndex);
            break;
        case kTreeGroup:
            order = CompareOwnerIndexes(ra.GroupIndex, rb.GroupIndex);
            break;
        case kTreeFolders:
            order = three(RowFolders(a.Item), RowFolders(b.Item));
            break;
        case kTreeItems:
            order =
                three(RowFiles(a.Item) + RowFolders(a.Item), RowFiles(b.Item) + RowFolders(b.Item));
            break;
        default:
            break;
    }
    if (order != 0) return order;
    // Equal values in any column are ordered by name, and a group competes under its folder's
    // name.
    const int32_t byName = CompareNames(ra.Filename, rb.Filename);
    return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

// --- selection and navigation ---

TSelectionTotals TFolderTree::UpdateTreeSelectionTotals() {
    if (FNodes.Focused() != kNoNode) FNodes.SetSelected(FNodes.Focused(), true);
    return SelectionTotals();
}

TSelectionTotals TFolderTree::SelectionTotals() const {
    TSelectionTotals totals;
    auto add = [&](const TMFT_RECORD& r) {
        totals.Files += r.IsFolder() ? r.SubFoldersNumFiles() : 1;
        AddSaturating(totals.Size, r.SubFoldersTotSize);
        AddSaturating(totals.Allocated, r.CountedAllocation());
        ++totals.Items;
    };
    if (FNodes.SelectedCount() == 0) return totals;
    // Only built nodes can be selected, so the walk stays within them; a
    // selected group stands for its folder's files, opened or not.
    FNodes.Walk(kRootNode, [&](TNodeId id) {
        const TViewNode& n = FNodes.Node(id);
        // An unselected node is passed over but its children are still visited. A selected one
        // ends its branch, so a selected file inside a selected folder is not counted twice.
        if (!n.IsSelected() || n.Record->Deleted) return true;
        if (!n.IsGroup()) {
            add(*n.Record);
            return false;
        }
        // Each file counts as an item and the group itself does not: a group of 3 files with 1
        // deleted adds 2 to both Files and Items.
        for (const TMFT_RECORD* f : FNodes.ParentRecordOf(id)->Children())
            if (Shown(f) && !f->IsFolder() && !f->Deleted) add(*f);
        return false;
    });
    return totals;
}

QString TFolderTree::SelectionTotalsText(const TSelectionTotals& totals,
                                         const TSizeFormat& format) {
    return totals.Items == 0
               ? QString()
               : SelectedFilesText(totals.Files, totals.Size, totals.Allocated, format);
}

bool TFolderTree::SelectParent() {
    const TNodeId focused = FNodes.Focused();
    if (focused == kNoNode || IsSourceRoot(focused) || focused == kRootNode) return false;
    TNodeId parent = FNodes.Node(focused).Parent;
    // For a file inside a group the folder is selected, not the group in between.
    if (FNodes.Node(parent).IsGroup()) parent = FNodes.Node(parent).Parent;
    FRememberedChild = focused;
    FNodes.ClearSelection();
    FNodes.SetSelected(parent, true);
    FNodes.SetFocused(parent);
    FNodes.MakeVisible(parent);
    return true;
}

// Works once per SelectParent, because the remembered child is forgotten at the end.
bool TFolderTree::ReselectChild() {
    if (FRememberedChild == kNoNode) return false;
    FNodes.ClearSelection();
    FNodes.SetSelected(FRememberedChild, true);
    FNodes.SetFocused(FRememberedChild);
    FNodes.MakeVisible(FRememberedChild);
    FRememberedChild = kNoNode;
    return true;
}

void TFolderTree::SelectionChangedBy(TNodeId node) {
    if (node != FRememberedChild) FRememberedChild = kNoNode;
}

// Built nodes are kept and only collapsed, so opening them again needs no new build.
void TFolderTree::ResetExpansion() {
    FNodes.ClearSelection();
    FNodes.SetFocused(kNoNode);
    FRememberedChild = kNoNode;
    for (TNodeId top : TopLevelNodes())
        FNodes.CollapseSubtree(top);
    if (FSources.size() == 1 && !TopLevelNodes().empty())
        FNodes.SetExpanded(TopLevelNodes()[0], true);
}

void TFolderTree::SelectFilesOfExtensions(const std::vector<std::u16string>& exts) {
    FNodes.ClearSelection();
    std::unordered_set<std::u16string> wanted;
    for (std::u16string ext : exts) {
        // Empty entries and those of 16 or more units are ignored, so lengths 1 to 15 can match.
        if (ext.empty() || ext.size() >= 16) continue;
        // Only ASCII letters are folded, on the loop's own copy: "JPG" becomes "jpg". The lookup
        // below works only while ExtensionKey returns the same form.
        for (auto& c : ext)
            if (c >= u'A' && c <= u'Z') c += 32;
        wanted.insert(std::move(ext));
    }
    if (wanted.empty()) return;
    // Files in folders not yet built have no nodes to select, so the whole tree is built, but only
    // once there is something to look for.
    BuildAll();
    for (TNodeId id = 1; id < FNodes.Size(); ++id) {
        const TViewNode& n = FNodes.Node(id);
        // A group record carries its folder's name: it is not a file of the type.
        if (n.IsGroup() || n.Record->IsFolder()) continue;
        const std::u16string_view name = n.Record->Name();
        if (ExtensionOf(name).empty()) continue;
        if (wanted.contains(ExtensionKey(name))) FNodes.SetSelected(id, true);
    }
}

}  // namespace plenova
