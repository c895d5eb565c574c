/*
 * Turns paths reported by the monitor into pairs of folder record and name by walking down from
 * the store's root record, one path part at a time. The lookups read Children(), so the functions
 * that use them call LayOutAllChildren first. NamesOfChangedFolders takes no paths: it compares
 * the folder records with the disk. The results are only collected here; reading the names again
 * or removing records is left to the caller.
 */
#include "live/live_changes.h"

#include <sys/stat.h>

#include <set>
#include <string_view>
#include <utility>

#include "engine/date_time.h"
#include "engine/file_name_encoding.h"

namespace plenova {

namespace {

// Null only when the store has neither a root nor any file record; the callers then return an
// empty result.
PMFT_RECORD RootOf(const TNTFS_FILES& store) {
    if (store.MFTRoot) return store.MFTRoot;
    return store.FFileList.empty() ? nullptr : store.FFileList.front();
}

// Deleted records are passed over, so a folder created again under an old name is not matched to
// its dead record.
PMFT_RECORD SubFolderNamed(PMFT_RECORD folder, std::u16string_view name) {
    for (PMFT_RECORD child : folder->Children())
        if (!child->Deleted && child->IsFolder() && child->Name() == name) return child;
    return nullptr;
}

// The folder record holding the last name of path, and that name; the
// nearest recorded folder and the first name it lacks when a folder on the
// way is not recorded.
TNTFS_FILES::TNameInFolder Locate(PMFT_RECORD root, std::string_view path) {
    // With "a/b/c" and both folders recorded this gives {b, "c"}; without b it gives {a, "b"}. The
    // last name is not looked up, so it may be new or already gone.
    PMFT_RECORD folder = root;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view name = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (slash == std::string_view::npos) return {folder, std::string(name)};
        PMFT_RECORD next = SubFolderNamed(folder, BytesToUtf16(name));
        if (!next) return {folder, std::string(name)};
        folder = next;
        start = slash + 1;
    }
}

// The folder record at path; nullptr when a folder on the way is not one.
PMFT_RECORD FolderAt(PMFT_RECORD root, std::string_view path) {
    // If Locate stopped early, its name is the one just found missing, so the second lookup fails
    // too and no nearer folder is returned by mistake.
    TNTFS_FILES::TNameInFolder at = Locate(root, path);
    return at.folder ? SubFolderNamed(at.folder, BytesToUtf16(at.name)) : nullptr;
}

}  // namespace

std::vector<TNTFS_FILES::TNameInFolder> NamesChanged(TNTFS_FILES& store,
                                                     const std::vector<TFolderItemInfo>& changes) {
    std::vector<TNTFS_FILES::TNameInFolder> names;
    PMFT_RECORD root = RootOf(store);
    if (!root) return names;
    store.LayOutAllChildren();
    // Different changes can land on one pair: "new/x" and "new/y" both become {root, "new"} while
    // new is not recorded.
    std::set<std::pair<PMFT_RECORD, std::string>> seen;
    for (const TFolderItemInfo& change : changes) {
        if (change.Relist) {
            PMFT_RECORD folder = change.Name.empty() ? root : FolderAt(root, change.Name);
            if (folder) {
                for (TNTFS_FILES::TNameInFolder& at : store.NamesOfFolder(folder))
                    if (seen.insert({at.folder, at.name}).second) names.push_back(std::move(at));
                // A folder to relist that is not recorded falls through instead and is located
                // like an ordinary change.
                continue;
            }
        }
        if (change.Name.empty()) continue;  // the source itself: see SourceRemoved
        TNTFS_FILES::TNameInFolder at = Locate(root, change.Name);
        if (seen.insert({at.folder, at.name}).second) names.push_back(std::move(at));
    }
    return names;
}

std::vector<TNTFS_FILES::TNameInFolder> NamesOfChangedFolders(TNTFS_FILES& store) {
    std::vector<TNTFS_FILES::TNameInFolder> names;
    std::vector<PMFT_RECORD> changed;
    for (PMFT_RECORD folder : store.FDirList) {
        if (!folder || folder->Deleted) continue;
        struct stat info {};
        const std::string path = Utf16ToBytes(store.GetRecordPath(folder));
        if (::stat(path.c_str(), &info) != 0) continue;  // its folder above lists it as gone
        const TDateTime now =
            UnixTimeToDateTime(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
        // Any difference counts, not just a later time, so a folder whose time was set back is
        // listed too.
        if (now != folder->ModifiedDate) changed.push_back(folder);
    }
    store.LayOutAllChildren();
    for (PMFT_RECORD folder : changed)
        for (TNTFS_FILES::TNameInFolder& name : store.NamesOfFolder(folder))
            names.push_back(std::move(name));
    return names;
}

// Gives direct children only, without the mount point's own record. For the mount points "a" and
// "a/b" the result holds b and also b's children.
std::vector<PMFT_RECORD> RecordsCoveredByMounts(TNTFS_FILES& store,
                                                const std::vector<std::string>& mountPoints) {
    std::vector<PMFT_RECORD> covered;
    PMFT_RECORD root = RootOf(store);
    if (!root || mountPoints.empty()) return covered;
    store.LayOutAllChildren();
    for (const std::string& mountPoint : mountPoints)
        if (PMFT_RECORD folder = FolderAt(root, mountPoint))
            for (PMFT_RECORD child : folder->Children())
                if (!child->Deleted) covered.push_back(child);
    return covered;
}

// Unrecorded mount points are skipped, and names are not deduplicated as in NamesChanged.
std::vector<TNTFS_FILES::TNameInFolder> NamesUncoveredByUnmounts(
    TNTFS_FILES& store, const std::vector<std::string>& mountPoints) {
    std::vector<TNTFS_FILES::TNameInFolder> names;
    PMFT_RECORD root = RootOf(store);
    if (!root || mountPoints.empty()) return names;
    store.LayOutAllChildren();
    for (const std::string& mountPoint : mountPoints)
        if (PMFT_RECORD folder = FolderAt(root, mountPoint))
            for (TNTFS_FILES::TNameInFolder& name : store.NamesOfFolder(folder))
                names.push_back(std::move(name));
    return names;
}

// An empty name with another action, such as a relist of the source, does not count.
bool SourceRemoved(const std::vector<TFolderItemInfo>& changes) {
    for (const TFolderItemInfo& change : changes)
        if (change.Name.empty() && change.Action == TFolderAction::faRemoved) return true;
    return false;
}

}  // namespace plenova
