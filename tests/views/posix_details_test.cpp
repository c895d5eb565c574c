/*
 * Checks the texts for a record's mode, owner and group, and the sorting of a folder tree by those
 * three columns. OwnerIndexOf turns an id into an index that fits the record's field, and
 * OwnerIdAt turns the index back into the id. The first tests call these functions on hand-built
 * records; the last one loads a finished store into a tree, clicks its column headers and reads
 * back the order and the cells.
 */
#include "views/posix_details.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/owner_ids.h"
#include "views/folder_tree.h"
#include "views/view_fixture.h"

namespace plenova {
namespace {

using testing::FinishScan;
using testing::StoreBuilder;

// A set-id or sticky bit takes the place of the x in its own triple: lower case if the execute bit
// is set as well (04750 gives rws), upper case if it is not (04640 gives rwS).
TEST(PosixDetails, PermissionsAsLsWritesThem) {
    const struct {
        unsigned mode;
        const char* text;
    } cases[] = {
        {0, ""},  // the source says nothing (NTFS, CSV)
        {S_IFDIR | 0755, "drwxr-xr-x"},
        {S_IFREG | 0640, "-rw-r-----"},
        {S_IFREG | 04750, "-rwsr-x---"},
        {S_IFREG | 04640, "-rwSr-----"},
        {S_IFREG | 02750, "-rwxr-s---"},
        {S_IFREG | 02640, "-rw-r-S---"},
        {S_IFDIR | 01777, "drwxrwxrwt"},
        {S_IFDIR | 01770, "drwxrwx--T"},
        {S_IFLNK | 0777, "lrwxrwxrwx"},
        {S_IFCHR | 0620, "crw--w----"},
        {S_IFBLK | 0660, "brw-rw----"},
        {S_IFIFO | 0600, "prw-------"},
        {S_IFSOCK | 0755, "srwxr-xr-x"},
    };
    // A failing row is named by its mode in decimal, for example 33184 for S_IFREG | 0640.
    for (const auto& c : cases)
        EXPECT_EQ(PermissionsText(static_cast<uint16_t>(c.mode)).toStdString(), c.text) << c.mode;
}

// Names for this machine's stores, numbers for a result file and for
// numbers this machine does not know; nothing where the source said nothing.
TEST(PosixDetails, OwnerAndGroupTexts) {
    StoreBuilder b(u"/data");
    PMFT_RECORD root = b.Folder(nullptr, u"/data");
    PMFT_RECORD file = b.File(root, u"f", 1);
    file->OwnerIndex = OwnerIndexOf(0);
    // Larger than 2147483647, so an id forced through a signed 32-bit number would come out
    // negative.
    file->GroupIndex = OwnerIndexOf(4000000123u);
    PMFT_RECORD bare = b.File(root, u"g", 1);
    EXPECT_EQ(OwnerText(*b.store, *file).toStdString(), "root");
    EXPECT_EQ(GroupText(*b.store, *file).toStdString(), "4000000123");
    EXPECT_TRUE(OwnerText(*b.store, *bare).isEmpty());
    EXPECT_TRUE(GroupText(*b.store, *bare).isEmpty());
    // The record that gave "root" above now gives "0": the flag on the store decides between name
    // and number.
    b.store->WasNcduFile = true;
    EXPECT_EQ(OwnerText(*b.store, *file).toStdString(), "0");
}

TEST(PosixDetails, OwnerIndexesAreSharedAndStable) {
    // Records keep the index, so one id must give the same index again and two ids must not share
    // one.
    const uint16_t a = OwnerIndexOf(31337);
    EXPECT_NE(a, kNoOwnerIndex);
    EXPECT_EQ(OwnerIndexOf(31337), a);
    EXPECT_NE(OwnerIndexOf(31338), a);
    EXPECT_EQ(OwnerIdAt(a), std::optional<uint32_t>(31337));
    EXPECT_FALSE(OwnerIdAt(kNoOwnerIndex));
    EXPECT_FALSE(OwnerIdAt(65535));  // never handed out here
}

// Owner and group sort by number, records without one last, and start
// ascending like the other columns of names and letters.
TEST(PosixDetails, TreeSortsByOwnerGroupAndPermissions) {
    StoreBuilder b(u"/s");
    PMFT_RECORD root = b.Folder(nullptr, u"/s");
    struct Row {
        const char16_t* name;
        uint32_t uid;
        uint16_t mode;
    };
    for (const Row& row : {Row{u"a", 1000, S_IFREG | 0644}, Row{u"b", 0, S_IFREG | 0600},
                           Row{u"c", 70000, S_IFDIR | 0755}}) {
        PMFT_RECORD r = b.File(root, row.name, 10);
        r->OwnerIndex = OwnerIndexOf(row.uid);
        r->GroupIndex = OwnerIndexOf(row.uid + 1);
        r->Mode = row.mode;
    }
    b.File(root, u"d", 10);  // no details
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));
    FinishScan(stores);
    TFolderTree tree;
    tree.LoadTree(stores, {0});
    const TNodeId top = tree.TopLevelNodes()[0];
    auto names = [&] {
        std::u16string out;
        for (TNodeId c : tree.Nodes().Children(top))
            out += tree.Record(c).Name();
        return out;
    };
    EXPECT_TRUE(tree.HeaderClick(kTreeOwner));
    EXPECT_FALSE(tree.SortDescending());
    EXPECT_EQ(names(), u"bacd");
    EXPECT_TRUE(tree.HeaderClick(kTreeGroup));
    EXPECT_EQ(names(), u"bacd");
    EXPECT_TRUE(tree.HeaderClick(kTreePermissions));
    EXPECT_EQ(names(), u"dcba");  // none, folder, then files by mode
    // The last click left the order dcba, so child 3 is a. Its group is 1000 + 1.
    const TNodeId a = tree.Nodes().ChildAt(top, 3);
    EXPECT_EQ(tree.CellText(a, kTreePermissions, {}, {}).toStdString(), "-rw-r--r--");
    EXPECT_EQ(tree.CellText(a, kTreeGroup, {}, {}).toStdString(), "1001");
}

}  // namespace
}  // namespace plenova
