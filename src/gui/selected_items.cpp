#include "gui/selected_items.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "engine/device/device_paths.h"
#include "engine/file_name_encoding.h"
#include "shell/item_launch.h"
#include "views/view_source.h"

namespace plenova {

namespace {

// The item as the shell operations name it: its path on this machine, or
// the address of a portable device's item (none when that device is gone).
std::optional<TSelectedItem> ItemOf(TNTFS_FILES& store, const TMFT_RECORD& r,
                                    const std::u16string& path) {
    if (r.Deleted) return std::nullopt;
    const auto record = const_cast<PMFT_RECORD>(&r);
    if (HasLocalPaths(store))
        return TSelectedItem{&store, record, Utf16ToBytes(path), r.SubFoldersTotSize};
    if (!store.FMTPDevice) return std::nullopt;
    std::string address = Utf16ToBytes(DevicePathToShellPath(path));
    if (!IsDeviceItem(address)) return std::nullopt;
    return TSelectedItem{&store, record, std::move(address), r.SubFoldersTotSize, true};
}

// Paths of the items of one folder begin with the folder's: its path (with
// the separator after it) is put together once for a run of its items, not
// once per item from the records up (100,000 files of one folder selected).
class TItemPaths {
  public:
    // The record's full path, as the store writes it.
    const std::u16string& Of(const TNTFS_FILES& store, const TMFT_RECORD& r) {
        if (!r.ParentMFTRec) {
            FPath = store.GetRecordPath(&r);
            return FPath;
        }
        if (r.ParentMFTRec != FParent || &store != FStore) {
            FStore = &store;
            FParent = r.ParentMFTRec;
            store.GetRecordPath(&r, FPrefix, /*omitOwnName=*/true, /*slashForFolder=*/false);
        }
        FPath.assign(FPrefix).append(r.Name());
        return FPath;
    }

  private:
    const TNTFS_FILES* FStore = nullptr;
    const TMFT_RECORD* FParent = nullptr;
    std::u16string FPrefix, FPath;
};

}  // namespace

std::vector<TSelectedItem> SelectedLocalItems(TFolderTree& tree, bool withSourceRoots) {
    std::vector<TSelectedItem> items;
    TItemPaths paths;
    auto add = [&](TNodeId id) {
        if (tree.IsSourceRoot(id) && !withSourceRoots) return;
        TNTFS_FILES& store = tree.StoreOf(id);
        const TMFT_RECORD& record = tree.Record(id);
        if (auto item = ItemOf(store, record, paths.Of(store, record)))
            items.push_back(std::move(*item));
    };
    const TNodeTree& nodes = tree.Nodes();
    // An item inside a selected folder (or group) goes with it.
    auto insideSelected = [&nodes](TNodeId id) {
        for (TNodeId up = nodes.Node(id).Parent; up != kNoNode; up = nodes.Node(up).Parent)
            if (nodes.Node(up).IsSelected()) return true;
        return false;
    };
    for (const TNodeId id : nodes.SelectedNodes()) {
        if (insideSelected(id)) continue;
        if (!nodes.Node(id).IsGroup()) {
            add(id);
            continue;
        }
        const auto files = tree.Children(id);
        for (const TNodeId file : std::vector<TNodeId>(files.begin(), files.end()))
            add(file);
    }
    return items;
}

std::vector<TSelectedItem> SelectedLocalItems(const TFileList& list) {
    std::vector<TSelectedItem> items;
    for (const TNodeId id : list.Nodes().SelectedNodes()) {
        const TViewNode& n = list.Nodes().Node(id);
        if (n.Source >= list.Sources().size()) continue;
        TNTFS_FILES* store = list.Sources()[n.Source].Store;
        if (!store) continue;
        if (auto item = ItemOf(*store, *n.Record, list.FullPath(id)))
            items.push_back(std::move(*item));
    }
    // Only folders (a search that admits them) can hold other items.
    const bool anyFolder = std::any_of(items.begin(), items.end(), [](const TSelectedItem& item) {
        return item.record->IsFolder();
    });
    return anyFolder ? WithoutNestedItems(std::move(items)) : items;
}

namespace {

template <class List>
QStringList PathsOfSelected(const List& list) {
    QStringList paths;
    for (const TNodeId id : list.Nodes().SelectedNodes())
        paths << ToQString(list.FullPath(id));
    return paths;
}

}  // namespace

QStringList SelectedPaths(const TFolderTree& tree) {
    return PathsOfSelected(tree);
}

QStringList SelectedPaths(const TFileList& list) {
    return PathsOfSelected(list);
}

bool HasLocalSources(const TFolderTree& tree) {
    for (const TViewSource& source : tree.Sources())
        if (source.Store && HasLocalPaths(*source.Store)) return true;
    return false;
}

bool HasItemSources(const TFolderTree& tree) {
    for (const TViewSource& source : tree.Sources())
        if (source.Store && (HasLocalPaths(*source.Store) || source.Store->FMTPDevice)) return true;
    return false;
}

std::vector<TSelectedItem> WithoutNestedItems(std::vector<TSelectedItem> items) {
    std::unordered_set<std::string_view> selected;
    for (const TSelectedItem& item : items)
        selected.insert(item.path);
    auto insideAnother = [&](const TSelectedItem& item) {
        std::string_view path = item.path;
        for (size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
             slash = path.rfind('/')) {
            path = path.substr(0, slash);
            if (selected.count(path)) return true;
        }
        return false;
    };
    std::vector<TSelectedItem> outermost;
    outermost.reserve(items.size());
    for (TSelectedItem& item : items)
        if (!insideAnother(item)) outermost.push_back(std::move(item));
    return outermost;
}

}  // namespace plenova
