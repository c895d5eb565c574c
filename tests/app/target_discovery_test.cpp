/*
 * Checks how folders, files, disk images and portable devices become scan targets. Mount table
 * text is parsed into mounts, which decide what holds a folder and which entries the target list
 * offers. A chosen path is then resolved to a kind and a source, which a session can scan. Most
 * inputs are made up, as strings, temporary files or fake devices, so that exact counts and
 * positions can be asserted; two tests ask the running machine instead and assert less. The
 * portable device manager is shared by the whole process, so the test that installs one also takes
 * it away.
 */
#include "app/target_discovery.h"

#include <gtest/gtest.h>

#include "app/scan_session.h"
#include "ntfs/fixture.h"
#include "resultfile/result_fixture.h"
#include "walk/fake_portable_device.h"

#include <sys/mount.h>
#include <unistd.h>

namespace plenova {
namespace {

// Which mount a folder lies on and which mounts lie below it: the longest
// mount point that holds it, the last of stacked ones; names are compared
// whole ("/data" holds nothing of "/database").
TEST(TargetDiscovery, TheMountsOfAFolder) {
    // Mounts 3 and 5 are stacked on /data/cache, and the later one hides the earlier. Mount 6
    // names 3 as its parent but must still be found below 5, so nesting goes by path and not by
    // parent id. The parser sees \040, the table's octal escape for a space.
    const auto table = ParseMountInfo(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:2 / /data rw - ext4 /dev/sda2 rw\n"
        "3 2 0:30 / /data/cache rw - tmpfs tmpfs rw\n"
        "4 1 0:31 / /database rw - tmpfs tmpfs rw\n"
        "5 2 0:32 / /data/cache rw - tmpfs tmpfs rw\n"
        "6 3 0:33 / /data/cache/x\\040y rw - tmpfs tmpfs rw\n");
    struct Case {
        const char* folder;
        int holder;
        std::vector<std::string> inside;
    };
    // The vectors are compared in order: paths come sorted, not in table order, a stacked mount
    // point appears once, and the holder is not listed inside itself. "/data/sub" is no mount
    // point, so it falls back to 2, with nothing below it.
    const Case cases[] = {
        {"/", 1, {"/data", "/data/cache", "/data/cache/x y", "/database"}},
        {"/data", 2, {"/data/cache", "/data/cache/x y"}},
        {"/data/sub", 2, {}},
        {"/data/cache", 5, {"/data/cache/x y"}},
        {"/home/me", 1, {}},
    };
    for (const Case& c : cases) {
        const TMountsOfFolder found = MountsOfFolder(c.folder, table);
        EXPECT_EQ(found.holder, c.holder) << c.folder;
        EXPECT_EQ(found.inside, c.inside) << c.folder;
    }
}

TEST(TargetDiscovery, MountInfoAndPseudoFileSystems) {
    // The first line has an optional field, shared:1, before the lone dash and the others have
    // none, so type and source must be found from the dash, not by a fixed column. The malformed
    // last line is dropped without losing the rest: four lines give three mounts.
    const auto mounts = ParseMountInfo(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:21 / /proc rw - proc proc rw\n"
        "40 22 8:17 / /mnt/my\\040disk rw,relatime - ntfs3 /dev/sdb1 rw\n"
        "bad line\n");
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[2].mountPoint, "/mnt/my disk");
    EXPECT_EQ(mounts[2].fsType, "ntfs3");
    EXPECT_EQ(mounts[2].source, "/dev/sdb1");
    EXPECT_EQ(mounts[2].id, 40);
    EXPECT_TRUE(IsPseudoFileSystem("proc"));
    EXPECT_TRUE(IsPseudoFileSystem("cgroup2"));
    EXPECT_FALSE(IsPseudoFileSystem("ext4"));

    testing::TempFolder dir;
    testing::WriteBytes(
        dir.File("mountinfo"),
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n23 22 0:21 / /proc rw - proc proc rw\n"
        "40 22 8:17 / /mnt/win rw - ntfs3 /dev/sdb1 rw\n");
    // "none" is not created in dir, so block devices and labels of the real machine cannot add to
    // the list or change its texts.
    TDiscoveryInputs in;
    in.mountinfo = dir.File("mountinfo");
    in.sysBlock = dir.File("none");
    in.byLabel = dir.File("none");
    in.customFolders = {"/home/me/Music"};
    const auto entries = RefreshTargetList(in);
    // Seven is two drives, one custom folder and four fixed commands; /proc is left out as a
    // pseudo file system. The positions checked below depend on this order.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].text, "[/] /dev/sda1");
    EXPECT_EQ(entries[0].kind, DT_DRIVE);
    EXPECT_EQ(entries[1].text, "[/mnt/win] /dev/sdb1");
    EXPECT_EQ(entries[1].kind, DT_NTFSDRIVE);
    EXPECT_EQ(entries[2].kind, DT_USERFOLDER);
    EXPECT_EQ(entries[3].text, "<Select Folder...>");
    EXPECT_EQ(entries[6].kind, DT_CSVFILE);
    EXPECT_EQ(DefaultTargetEntry(entries), 0u);
}

TEST(TargetDiscovery, SelectMultipleOverlaps) {
    std::vector<TMultipleRow> rows = {{{"[/] root", DT_DRIVE, "/"}, true},
                                      {{"/home/a", DT_USERFOLDER, "/home/a"}, true},
                                      {{"/home/ab", DT_USERFOLDER, "/home/ab"}, false}};
    // A value no row index can have here, so the 1 expected below proves that the call wrote it.
    size_t offending = 99;
    // The message quotes the rows' texts, while the overlap itself is found from their paths. The
    // index returned is that of the inner row, not of the one containing it.
    EXPECT_EQ(OverlapWarning(rows, offending),
              "\"/home/a\"\nis included within\n\"[/] root\"\n\nThey cannot both be selected.");
    EXPECT_EQ(offending, 1u);
    rows[0].checked = false;
    rows[2].checked = true;  // siblings, one a prefix of the other's name
    EXPECT_EQ(OverlapWarning(rows, offending), "");
}

// Reads the real mount table, so only lower bounds and relations are asserted. A path that does
// not exist must come back with the flag unset.
TEST(TargetDiscovery, ThisMachine) {
    const auto entries = RefreshTargetList();
    ASSERT_GE(entries.size(), 5u);  // at least the root and the commands
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const TTargetEntry& e) { return e.path == "/"; }));
    const TDiskSizeInfo root = GetDiskSizeInfo("/");
    EXPECT_TRUE(root.hastotalandfreespace);
    EXPECT_GE(root.totalspace, root.freespace);
    EXPECT_FALSE(GetFileSystemName("/").empty());
    EXPECT_FALSE(GetDiskSizeInfo("/no/such/path").hastotalandfreespace);
}

TEST(TargetDiscovery, MountedNtfsImageIsAnNtfsDrive) {
    const auto fixture = testing::BuildFixture("mixed");
    if (fixture.folder.empty()) GTEST_SKIP() << fixture.why;
    testing::TempFolder dir;
    const std::string mountPoint = dir.File("mnt");
    std::filesystem::create_directory(mountPoint);
    const std::string command =
        "ntfs-3g -o ro '" + fixture.folder + "/image.img' '" + mountPoint + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "ntfs-3g cannot mount here";
    // The list is taken while the image is mounted, and the unmount comes before the assertions: a
    // failing ASSERT returns at once and would leave the mount inside the temporary folder.
    const auto entries = RefreshTargetList();
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const TTargetEntry& e) { return e.path == mountPoint; });
    ASSERT_NE(it, entries.end());
    // This mount is served by ntfs-3g through FUSE, not by the ntfs3 driver of the tables above,
    // and must get the same kind.
    EXPECT_EQ(it->kind, DT_NTFSDRIVE);
    EXPECT_EQ(it->text.substr(0, mountPoint.size() + 2), "[" + mountPoint + "]");
}

TEST(ScanSession, TargetsAndThrottle) {
    testing::TempFolder dir;
    // Both files are empty, so their kinds can only come from the names; the upper-case extension
    // must count too.
    testing::WriteBytes(dir.File("r.CSV"), "");
    testing::WriteBytes(dir.File("d.mft"), "");
    testing::WriteBytes(dir.File("plain.txt"), "x");
    std::string reason;
    EXPECT_EQ(ResolveScanTarget(dir.path.string(), false, reason)->kind, DT_FOLDER);
    EXPECT_EQ(ResolveScanTarget(dir.File("r.CSV"), false, reason)->kind, DT_CSVFILE);
    EXPECT_EQ(ResolveScanTarget(dir.File("d.mft"), false, reason)->source, TSourceKind::DumpFile);
    EXPECT_FALSE(ResolveScanTarget(dir.File("plain.txt"), false, reason));
    EXPECT_NE(reason.find("plain.txt"), std::string::npos);
    EXPECT_FALSE(ResolveScanTarget(dir.File("missing"), false, reason));

    // Each call depends on what was last shown. After 6 is shown at 600 ms, the lower 4 is refused
    // at 900 (300 ms later) but passes at 1700 (1100 ms later); the higher 100 passes just 100 ms
    // after that.
    TProgressThrottle throttle;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(throttle.ShouldShow(5, t0));
    EXPECT_FALSE(throttle.ShouldShow(5, t0 + std::chrono::milliseconds(500)));
    EXPECT_TRUE(throttle.ShouldShow(6, t0 + std::chrono::milliseconds(600)));
    EXPECT_FALSE(throttle.ShouldShow(4, t0 + std::chrono::milliseconds(900)));
    EXPECT_TRUE(throttle.ShouldShow(4, t0 + std::chrono::milliseconds(1700)));
    EXPECT_TRUE(throttle.ShouldShow(100, t0 + std::chrono::milliseconds(1800)));
}

// Phones and cameras (MTP, PTP) are listed after the drives, named by their
// display names; a device path resolves to a device scan whose capacity is
// the device's own.
TEST(PortableDevices, ListedScannedAndMeasured) {
    auto manager = std::make_shared<testing::TFakeDeviceManager>();
    manager->devices.push_back(testing::PhoneTree());
    auto camera = std::make_shared<testing::TFakeDeviceTree>();
    camera->description = {"Canon_EOS_1", u"My camera", u"Canon EOS", "PTP/IP"};
    auto stick = std::make_shared<testing::TFakeDeviceTree>();
    stick->description = {"stick", u"Stick", u"USB stick", "MSC"};
    manager->devices.push_back(camera);
    manager->devices.push_back(stick);
    // Must precede the listing and the resolving below, which take no manager as an argument.
    SetPortableDeviceManager(manager);

    testing::TempFolder dir;
    testing::WriteBytes(dir.File("mountinfo"), "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    TDiscoveryInputs in;
    in.mountinfo = dir.File("mountinfo");
    in.sysBlock = in.byLabel = dir.File("none");
    in.customFolders = {"/home/me/Music"};
    const auto entries = RefreshTargetList(in);
    // One drive, two devices, one custom folder and four commands make eight: the stick, described
    // as MSC, is not listed.
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[1].text, "Pixel 7");  // no friendly name: the description
    EXPECT_EQ(entries[1].kind, DT_MTPDEVICE);
    EXPECT_EQ(entries[2].text, "My camera");
    EXPECT_EQ(entries[3].kind, DT_USERFOLDER);

    std::string reason;
    const auto target = ResolveScanTarget("Pixel 7/Internal shared storage", false, reason);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kind, DT_MTPDEVICE);
    TScanSession session;
    session.Start({*target}, {});
    session.Wait();
    ASSERT_TRUE(session.Failures().empty());
    ASSERT_EQ(session.Stores().size(), 1u);
    // The count depends on what testing::PhoneTree holds, so a change to that tree has to be
    // matched here.
    EXPECT_EQ(session.Stores()[0]->MFTRoot->SubFoldersNumFiles(), 251);
    ASSERT_EQ(session.ds().size(), 1u);
    EXPECT_TRUE(session.ds()[0].hastotalandfreespace);
    EXPECT_EQ(session.ds()[0].totalspace, 128'000'000'000u);
    EXPECT_EQ(session.ds()[0].freespace, 28'000'000'000u);
    // Later tests in the same process would otherwise list the fake devices too.
    SetPortableDeviceManager(nullptr);
}

}  // namespace
}  // namespace plenova
