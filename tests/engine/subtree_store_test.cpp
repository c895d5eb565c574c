/*
 * Builds a small folder tree in memory and checks the second store that a Subtree source copies
 * from one of its folders. The source is marked and calculated first, the copy is then constructed
 * from a folder record, and ProcessMFTRecords fills its lists. After that the copy is read and
 * calculated as a store of its own, while the source stays alive for comparison.
 */
#include <gtest/gtest.h>

#include "engine/ntfs_files.h"
#include "engine/store_builder.h"

namespace plenova {
namespace {

using testing::StoreBuilder;

// Members are initialised in the order they are declared, so a parent record has to stand above
// its children, and b above them all.
struct SourceTree {
    StoreBuilder b{u"/"};
    PMFT_RECORD root = b.Folder(nullptr, u"/");
    PMFT_RECORD home = b.Folder(root, u"home");
    PMFT_RECORD ann = b.Folder(home, u"ann");
    PMFT_RECORD notes = b.File(ann, u"notes.txt", 10, 4096);
    PMFT_RECORD music = b.Folder(ann, u"music");
    PMFT_RECORD song = b.File(music, u"song.ogg", 3000, 4096);
    PMFT_RECORD hidden = b.File(ann, u"hidden", 77, 4096);
    PMFT_RECORD gone = b.File(music, u"gone", 5, 4096);
    SourceTree() {
        notes->ModifiedDate = 44000.5;
        notes->DOSAttrib = 0x21;
        notes->DoNotCountFlag = true;
        ann->ModifiedDate = 43000.25;
        hidden->Filtered = true;
        gone->Deleted = true;
        // Comes after the marks above, since the copy goes by what this calculation counted.
        b.store->CalculateDirSizes(true, false, true, false, false);
    }
};

TEST(SubtreeStore, CopiesWhatTheLastCalculationCounted) {
    SourceTree src;
    TNTFS_FILES copy(TSourceKind::Subtree, u"/home/ann/", src.ann);
    copy.ProcessMFTRecords();
    ASSERT_FALSE(copy.WasError);
    ASSERT_NE(copy.MFTRoot, nullptr);
    EXPECT_EQ(copy.MFTRoot->RecNo, kRootRecNo);
    EXPECT_EQ(copy.MFTRoot->Name(), u"/home/ann");  // trailing delimiter dropped
    EXPECT_EQ(copy.MFTRoot->ModifiedDate, 43000.25);
    // root, notes, music, song: the filtered and the deleted file stay behind.
    ASSERT_EQ(copy.FFileList.size(), 4u);
    EXPECT_EQ(copy.FDirList.size(), 2u);

    const TMFT_RECORD* notes = copy.FFileList[1];
    EXPECT_EQ(notes->Name(), u"notes.txt");
    EXPECT_NE(notes->Filename, src.notes->Filename);  // a buffer of its own
    EXPECT_EQ(notes->RecNo, src.notes->RecNo);
    EXPECT_EQ(notes->ModifiedDate, 44000.5);
    EXPECT_EQ(notes->DOSAttrib, 0x21u);
    EXPECT_TRUE(notes->DoNotCountFlag);
    EXPECT_EQ(notes->ParentMFTRec, copy.MFTRoot);
    const TMFT_RECORD* song = copy.FFileList[3];
    EXPECT_EQ(copy.GetRecordPath(song), u"/home/ann/music/song.ogg");
    EXPECT_EQ(copy.FFileList[2]->Name(), u"music");  // depth first, in Children order

    copy.CalculateDirSizes(true, false, false, false, true);
    // 10 bytes of notes.txt plus 3000 of song.ogg; the 77 of hidden and the 5 of gone were not
    // copied.
    EXPECT_EQ(copy.MFTRoot->SubFoldersTotSize, 3010u);
    EXPECT_EQ(copy.MFTRoot->SubFoldersNumDirs(), 1);
}

TEST(SubtreeStore, EmptyFolderGivesOnlyTheRoot) {
    SourceTree src;
    PMFT_RECORD empty = src.b.Folder(src.home, u"empty");
    // The folder was added after the constructor's calculation, so the source is calculated again
    // before it is copied.
    src.b.store->CalculateDirSizes(true, false, true, false, false);
    TNTFS_FILES copy(TSourceKind::Subtree, u"/home/empty", empty);
    copy.ProcessMFTRecords();
    ASSERT_EQ(copy.FFileList.size(), 1u);
    EXPECT_EQ(copy.MFTRoot, copy.FFileList[0]);
}

TEST(SubtreeStore, BackslashPathsAndCancel) {
    SourceTree src;
    TNTFS_FILES copy(TSourceKind::Subtree, u"C:\\Users\\ann\\", src.ann);
    EXPECT_EQ(copy.FPathSeparator, u'\\');
    // A cancel issued before the run still takes effect in it: ProcessMFTRecords leaves just the
    // root record.
    copy.CancelProcess();
    copy.ProcessMFTRecords();
    ASSERT_EQ(copy.FFileList.size(), 1u);  // cancelled before the first folder
    EXPECT_EQ(copy.GetRecordPath(copy.MFTRoot, false, true), u"C:\\Users\\ann\\");
}

}  // namespace
}  // namespace plenova
