// Portable devices walked through a manager held in memory: records, names,
// progress, filters, failures, and device paths in their shell form.
#include <gtest/gtest.h>

#include "engine/device/device_paths.h"
#include "engine/file_name_encoding.h"
#include "engine/ntfs_files.h"
#include "filter/walk_exclude_filter.h"
#include "walk/fake_portable_device.h"

namespace plenova {
namespace {

using testing::PhoneTree;
using testing::TFakeDeviceManager;

class DeviceWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        manager = std::make_shared<TFakeDeviceManager>();
        manager->devices.push_back(PhoneTree());
        SetPortableDeviceManager(manager);
    }
    void TearDown() override { SetPortableDeviceManager(nullptr); }

    std::unique_ptr<TNTFS_FILES> Scan(const std::u16string& source,
                                      const std::u16string& exclude = {}) {
        auto store = std::make_unique<TNTFS_FILES>(TSourceKind::Slow, source);
        store->OnProgress = [this](int32_t, int32_t percent, int64_t files, int64_t) {
            progress.emplace_back(percent, files);
        };
        const auto excluded = WalkExcludeFilter(exclude, false);
        store->ProcessMFTRecords(excluded.get());
        store->CalculateDirSizes(true, false, true, false, false);
        return store;
    }
    static PMFT_RECORD Child(const TNTFS_FILES& store, PMFT_RECORD parent, std::u16string_view n) {
        for (PMFT_RECORD rec : store.FFileList)
            if (rec && rec->ParentMFTRec == parent && RecordName(*rec) == n) return rec;
        return nullptr;
    }
    static std::u16string RecordName(const TMFT_RECORD& rec) {
        return {rec.Filename, rec.FilenameLen};
    }

    std::shared_ptr<TFakeDeviceManager> manager;
    std::vector<std::pair<int32_t, int64_t>> progress;
};

TEST_F(DeviceWalk, RecordsTheDeviceTree) {
    // The device name is matched without regard to case; the storage is
    // named by its object name.
    auto store = Scan(u"pixel 7/Internal shared storage");
    ASSERT_FALSE(store->WasError) << Utf16ToBytes(store->ErrorMEssage);
    const PMFT_RECORD root = store->MFTRoot;
    EXPECT_EQ(RecordName(*root), u"pixel 7/Internal shared storage");
    EXPECT_EQ(root->RecNo, kRootRecNo);
    EXPECT_EQ(store->FMTPFriendlyName, u"Pixel 7");
    EXPECT_EQ(store->FMTPDeviceID, u"Google_Pixel_7_ABC123");

    // 250 photos + notes.txt; DCIM and Music; the nameless object is left out.
    EXPECT_EQ(root->SubFoldersNumFiles(), 251);
    EXPECT_EQ(root->SubFoldersNumDirs(), 2);
    uint64_t photos = 0;
    for (int i = 0; i < 250; ++i)
        photos += 1000 + i;
    EXPECT_EQ(root->SubFoldersTotSize, photos + 10);
    EXPECT_EQ(root->SubFoldersTotSizeAlloc, photos + 10);  // allocated = size on devices

    const PMFT_RECORD notes = Child(*store, root, u"notes.txt");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->FileSize, 10u);
    EXPECT_EQ(notes->AllocSize, 10u);
    EXPECT_EQ(notes->ModifiedDate, 45000.5);
    EXPECT_EQ(notes->DOSAttrib, 0u);
    EXPECT_GE(notes->RecNo, 24u);
    const PMFT_RECORD dcim = Child(*store, root, u"DCIM");
    ASSERT_NE(dcim, nullptr);
    EXPECT_TRUE(dcim->FileRecFlags & kRecordIsFolder);
    EXPECT_EQ(dcim->SubFoldersNumFiles(), 250);
    EXPECT_EQ(store->FUnreadableFolders, 1);  // Music

    // Progress every 100 files, and the folder shares add up to the whole.
    const auto seen = [&](int64_t files) {
        return std::any_of(progress.begin(), progress.end(),
                           [&](const auto& p) { return p.second == files; });
    };
    EXPECT_TRUE(seen(100) && seen(200));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(DeviceWalk, WholeDeviceExcludeFilterAndFailures) {
    auto whole = Scan(u"Pixel 7");
    ASSERT_FALSE(whole->WasError);
    EXPECT_EQ(whole->MFTRoot->SubFoldersNumDirs(), 3);  // the storage, DCIM, Music

    auto filtered = Scan(u"Pixel 7/Internal shared storage/", u"*.jpg");
    EXPECT_EQ(filtered->MFTRoot->SubFoldersNumFiles(), 1);
    EXPECT_EQ(filtered->MFTRoot->SubFoldersTotSize, 10u);

    // A folder the device does not have is an error, not its parent's walk.
    auto missing = Scan(u"Pixel 7/Internal shared storage/Nope");
    EXPECT_TRUE(missing->WasError);
    EXPECT_NE(Utf16ToBytes(missing->ErrorMEssage).find("no such folder on the device"),
              std::string::npos);

    // No device of that name: walked as a folder path, which fails to list.
    auto other = Scan(u"Camera/DCIM");
    EXPECT_TRUE(other->WasError);
    EXPECT_NE(Utf16ToBytes(other->ErrorMEssage).find("Cannot scan Camera/DCIM"), std::string::npos);
}

TEST_F(DeviceWalk, ShellFormRoundTrips) {
    const std::u16string path = u"Pixel 7/Internal shared storage/DCIM/Café 100%";
    const std::u16string shell = DevicePathToShellPath(path);
    EXPECT_EQ(Utf16ToBytes(shell),
              "mtp://Google_Pixel_7_ABC123/Internal%20shared%20storage/DCIM/Caf%C3%A9%20100%25");
    EXPECT_EQ(ShellPathToDevicePath(shell), path);
    EXPECT_EQ(ShellPathToDevicePath(u"MTP://Google_Pixel_7_ABC123"), u"Pixel 7");
    // Unknown devices and other texts stay as they are.
    EXPECT_EQ(DevicePathToShellPath(u"Camera/DCIM"), u"Camera/DCIM");
    EXPECT_EQ(ShellPathToDevicePath(u"mtp://Other/x"), u"mtp://Other/x");
    EXPECT_EQ(ShellPathToDevicePath(u"/home/user"), u"/home/user");
    EXPECT_TRUE(NamesPortableDevice(u"PIXEL 7/DCIM"));
    EXPECT_FALSE(NamesPortableDevice(u"/Pixel 7"));
    SetPortableDeviceManager(nullptr);
    EXPECT_EQ(DevicePathToShellPath(path), path);
    EXPECT_FALSE(NamesPortableDevice(u"Pixel 7"));
}

}  // namespace
}  // namespace plenova
