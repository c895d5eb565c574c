/*
 * Checks the record store apart from any scan: number lookup, path building, error text, removal
 * of records and the lifetime of duplicate groups. Most tests build a small tree with
 * StoreBuilder, parents before children, and then read the store's lists directly. The lists hold
 * records by position, while the indexes lead from a record number to such a position, with -1 for
 * none. Many expected values therefore depend on the order of the calls: the root takes position 0
 * and the next record position 1.
 */
#include <gtest/gtest.h>

#include "engine/ntfs_files.h"
#include "engine/store_builder.h"

namespace plenova {
namespace {

using testing::StoreBuilder;

// A lookup returns a position in the list, not the record. It has to give -1 both for a slot never
// set and for a number past the end of the index.
TEST(RecordStore, LookupBeyondOrOutsideTheIndexFindsNothing) {
    StoreBuilder b;
    PMFT_RECORD root = b.Folder(nullptr, u"/data");
    PMFT_RECORD file = b.File(root, u"a", 1);
    EXPECT_EQ(b.store->SearchDirRec(kRootRecNo), 0);
    EXPECT_EQ(b.store->SearchFileRec(file->RecNo), 1);
    EXPECT_EQ(b.store->SearchDirRec(file->RecNo), -1);  // indexed as a file only
    EXPECT_EQ(b.store->SearchFileRec(7), -1);           // inside the index, never set
    const uint64_t length = b.store->FFileListIndex.size();
    EXPECT_EQ(length, kRootRecNo + 10000);  // grown by the fixed step past the first number
    EXPECT_EQ(b.store->SearchFileRec(length), -1);
    // The largest number would wrap to 0 if the lookup added one to it before comparing.
    EXPECT_EQ(b.store->SearchFileRec(UINT64_MAX), -1);
}

// AddToFileList returns whether the record was indexed, not whether it was stored. On false the
// record is still in the list, and the first holder of the number stays the one that lookups find.
TEST(RecordStore, SecondRecordWithTheSameNumberIsListedNotIndexed) {
    StoreBuilder b;
    PMFT_RECORD root = b.Folder(nullptr, u"C:");
    PMFT_RECORD first = b.File(root, u"first", 1);
    PMFT_RECORD link = b.store->NewRecord();
    link->RecNo = first->RecNo;
    link->ParentMFTRec = root;
    EXPECT_FALSE(b.store->AddToFileList(link));
    EXPECT_EQ(b.store->FFileList.back(), link);
    EXPECT_EQ(b.store->FFileList[b.store->SearchFileRec(first->RecNo)], first);

    PMFT_RECORD extension = b.store->NewRecord();
    // StoreBuilder numbers from 24, so 40 is still free here; the refusal comes from the extension
    // flag and not from a duplicate.
    extension->RecNo = 40;
    extension->FromExtension = true;
    EXPECT_FALSE(b.store->AddToFileList(extension));  // extension records are never indexed
    EXPECT_EQ(b.store->SearchFileRec(40), -1);
}

// The bound of 20000 leaves room for one ordinary growth step of 10000 but not for an index that
// reaches up to 2^47.
TEST(RecordStore, HugeRecordNumbersAreListedButDoNotGrowTheIndex) {
    StoreBuilder b;
    PMFT_RECORD rec = b.store->NewRecord();
    rec->RecNo = uint64_t{1} << 47;
    EXPECT_FALSE(b.store->AddToFileList(rec));
    b.store->AddToDirList(rec);
    EXPECT_EQ(b.store->FFileList.size(), 1u);
    EXPECT_LT(b.store->FFileListIndex.size(), 20000u);
    EXPECT_LT(b.store->FDirListIndex.size(), 20000u);
}

// The second argument of GetRecordPath leaves out the record's own name and keeps the folder with
// its separator. The third adds a separator after a folder. A drive root ends in one whatever the
// arguments.
TEST(RecordStore, PathsOfDriveRootsAndBackslashStores) {
    StoreBuilder b;
    b.store->FPathSeparator = u'\\';
    PMFT_RECORD root = b.Folder(nullptr, u"C:");
    PMFT_RECORD windows = b.Folder(root, u"Windows");
    PMFT_RECORD file = b.File(root, u"pagefile.sys", 1);
    PMFT_RECORD deep = b.File(windows, u"notepad.exe", 1);
    const TNTFS_FILES& s = *b.store;
    EXPECT_EQ(s.GetRecordPath(root), u"C:\\");
    EXPECT_EQ(s.GetRecordPath(root, false, true), u"C:\\");
    EXPECT_EQ(s.GetRecordPath(file), u"C:\\pagefile.sys");
    EXPECT_EQ(s.GetRecordPath(windows), u"C:\\Windows");
    EXPECT_EQ(s.GetRecordPath(windows, false, true), u"C:\\Windows\\");
    EXPECT_EQ(s.GetRecordPath(deep, true, false), u"C:\\Windows\\");
    EXPECT_EQ(s.GetRecordPath(file, true, false), u"C:\\");
    EXPECT_EQ(s.GetRecordPath(deep, false, true), u"C:\\Windows\\notepad.exe");  // files get none
}

// The first root already ends in a slash and the second does not, so the separator may be added
// only where it is lacking: "/" gives "/etc/", not "//etc/".
TEST(RecordStore, PathsUnderSlashRootsNeverDoubleTheSeparator) {
    struct Case {
        std::u16string root;
        std::u16string file;
        std::u16string folderWithSlash;
    };
    const Case cases[] = {
        {u"/", u"/etc/hosts", u"/etc/"},
        {u"/home/ann", u"/home/ann/etc/hosts", u"/home/ann/etc/"},
    };
    for (const auto& c : cases) {
        StoreBuilder b(c.root);
        PMFT_RECORD root = b.Folder(nullptr, c.root);
        PMFT_RECORD etc = b.Folder(root, u"etc");
        PMFT_RECORD hosts = b.File(etc, u"hosts", 1);
        EXPECT_EQ(b.store->GetRecordPath(root), c.root);
        EXPECT_EQ(b.store->GetRecordPath(hosts), c.file);
        EXPECT_EQ(b.store->GetRecordPath(etc, false, true), c.folderWithSlash);
        EXPECT_EQ(b.store->GetRecordPath(hosts, true, false), c.folderWithSlash);
    }
}

TEST(RecordStore, PathsOfVeryDeepRecords) {
    StoreBuilder b;
    PMFT_RECORD folder = b.Folder(nullptr, u"/");
    std::u16string expected;
    for (int i = 0; i < 300; ++i) {  // deeper than the inline chain buffer
        folder = b.Folder(folder, u"d");
        expected += u"/d";
    }
    // 300 levels of "/d" make 600 units, so a chain cut off at a fixed depth would show as a
    // shorter path.
    EXPECT_EQ(b.store->GetRecordPath(folder), expected);
}

TEST(RecordStore, ErrorMessagesAreCutTo255Units) {
    StoreBuilder b;
    b.store->SetError(std::u16string(300, u'x'));
    EXPECT_TRUE(b.store->WasError);
    EXPECT_EQ(b.store->ErrorMEssage, std::u16string(255, u'x'));
    // A surrogate pair straddling the cut is dropped whole.
    b.store->SetError(std::u16string(254, u'x') + u"\U0001F600tail");
    // The high half of the pair would be unit 255 and the low half unit 256. Cutting at 255 would
    // leave half a character, so 254 units remain.
    EXPECT_EQ(b.store->ErrorMEssage, std::u16string(254, u'x'));
    b.store->SetError(std::string("short"));
    EXPECT_EQ(b.store->ErrorMEssage, u"short");
}

TEST(RecordStore, RemovingAndClearingLeaveNoStaleSlotsOrIndexes) {
    StoreBuilder b;
    PMFT_RECORD root = b.Folder(nullptr, u"/");
    PMFT_RECORD sub = b.Folder(root, u"sub");
    b.File(sub, u"f", 1);
    // Position 1 is the folder "sub", which is second in both the file list and the folder list.
    b.store->RemoveRecordAt(1);
    // The slot is emptied, not erased, so that the records behind it keep the positions stored in
    // the index.
    EXPECT_EQ(b.store->FFileList[1], nullptr);
    EXPECT_EQ(b.store->FDirList[1], nullptr);
    b.store->CalculateDirSizes(true, false, true, false, false);  // skips nil slots
    EXPECT_EQ(root->Children().size(), 0u);

    b.store->ClearRecords();
    EXPECT_TRUE(b.store->FFileList.empty());
    EXPECT_EQ(b.store->MFTRoot, nullptr);
    // The number index has to be emptied along with the lists, or it would still lead to a
    // position that no longer exists.
    EXPECT_EQ(b.store->SearchDirRec(kRootRecNo), -1);
    PMFT_RECORD again = b.Folder(nullptr, u"/");  // the store can be refilled
    EXPECT_EQ(b.store->FDirList[b.store->SearchDirRec(kRootRecNo)], again);
}

TEST(RecordStore, DuplicateGroupIsFreedByItsLastMember) {
    StoreBuilder b;
    PMFT_RECORD root = b.Folder(nullptr, u"/");
    PMFT_RECORD members[3] = {b.File(root, u"a", 5), b.File(root, u"b", 5), b.File(root, u"c", 5)};
    // The counter covers all live groups, so the test compares against its starting value and does
    // not assume zero.
    const int64_t before = LiveDuplicateGroups();
    PDUPFILES group = NewDuplicateGroup(members[0], members[1]);
    // Joining a group by hand takes three steps that belong together: the member list, the count
    // and the record's own pointer.
    group->dupfiles.push_back(members[2]);
    ++group->dupcount;
    members[2]->DupFiles = group;
    EXPECT_EQ(LiveDuplicateGroups(), before + 1);
    ReleaseDupFiles(members[0]);
    // The count is one less than the number of members: 2 for three members, then 1, then 0 while
    // the last one still holds the group.
    EXPECT_EQ(group->dupcount, 1);
    EXPECT_EQ(members[0]->DupFiles, nullptr);
    ReleaseDupFiles(members[1]);
    EXPECT_EQ(group->dupcount, 0);
    // After this call the group no longer exists, so its pointer must not be read again; only the
    // record and the live count are checked.
    ReleaseDupFiles(members[2]);  // frees the group; a sanitizer build checks the release
    EXPECT_EQ(members[2]->DupFiles, nullptr);
    ReleaseDupFiles(members[2]);  // nothing left to release
    EXPECT_EQ(LiveDuplicateGroups(), before);

    // A store that goes frees the groups its records are in.
    {
        // The inner scope ends the store's life before the last check, with both records still in
        // their group.
        StoreBuilder other;
        PMFT_RECORD top = other.Folder(nullptr, u"/");
        NewDuplicateGroup(other.File(top, u"x", 7), other.File(top, u"y", 7));
        EXPECT_EQ(LiveDuplicateGroups(), before + 1);
    }
    EXPECT_EQ(LiveDuplicateGroups(), before);
}

TEST(RecordStore, MissingDumpFileIsRefusedAtCreation) {
    EXPECT_THROW(TNTFS_FILES(TSourceKind::DumpFile, u"/nonexistent.mft"), std::runtime_error);
}

}  // namespace
}  // namespace plenova
