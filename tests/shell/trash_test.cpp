// The Trash on real folders: a temporary data home for the home trash, and
// file systems mounted in a private mount namespace (as root) for the trash
// at the top of another file system and for a read-only one.
#include "shell/trash.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/in_child.h"
#include "shell/shell_fixture.h"

namespace plenova {
namespace {

namespace fs = std::filesystem;

using TempFolder = testing::ShellFolder;

std::string Read(const std::string& path) {
    return testing::ReadText(path);
}

void Write(const std::string& path, const std::string& text = "x") {
    testing::WriteText(path, text);
}

TTrashUser UserWithHome(const std::string& dataHome) {
    return {::geteuid(), ::getegid(), dataHome};
}

TEST(Trash, InfoPathsEncodeEveryOtherByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/a/plain-name_1.txt~", "/home/a/plain-name_1.txt~"},
        {"/x y/100%#?", "/x%20y/100%25%23%3F"},
        {std::string("/caf\xC3\xA9/\xFF\n"), "/caf%C3%A9/%FF%0A"},
    };
    for (const auto& [path, text] : cases)
        EXPECT_EQ(TrashInfoPathText(path), text);
}

// A folder goes by one rename (the same inode in the trash), its info first;
// a second item of the same name gets another; the data home's missing
// folders are made.
TEST(Trash, HomeTrashRenamesAndNamesClashesApart) {
    TempFolder tmp;
    const std::string data = tmp / "data/share";  // does not exist yet
    const TTrashUser user = UserWithHome(data);
    fs::create_directories(tmp / "one/big");
    for (int i = 0; i < 2000; ++i)
        Write(tmp / ("one/big/f" + std::to_string(i)));
    fs::create_directories(tmp / "two");
    Write(tmp / "two/big", "other");
    struct stat before {};
    ::stat((tmp / "one/big").c_str(), &before);

    const TTrashResult first = MoveToTrash(tmp / "one/big", user, 86400 * 365);
    ASSERT_EQ(first.outcome, TTrashOutcome::Trashed) << first.reason;
    EXPECT_EQ(first.trashedAs, "big");
    EXPECT_FALSE(fs::exists(tmp / "one/big"));
    struct stat after {};
    ::stat((data + "/Trash/files/big").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "moved, not copied";
    EXPECT_EQ(Read(data + "/Trash/info/big.trashinfo"),
              "[Trash Info]\nPath=" + TrashInfoPathText(tmp / "one/big") +
                  "\nDeletionDate=1971-01-01T01:00:00\n");  // Europe/Berlin
    EXPECT_EQ(fs::status(data + "/Trash").permissions() & fs::perms::all, fs::perms::owner_all);

    const TTrashResult second = MoveToTrash(tmp / "two/big", user);
    ASSERT_EQ(second.outcome, TTrashOutcome::Trashed) << second.reason;
    EXPECT_EQ(second.trashedAs, "big.2");
    EXPECT_EQ(Read(data + "/Trash/files/big.2"), "other");
    EXPECT_NE(Read(data + "/Trash/info/big.2.trashinfo").find("/two/big\n"), std::string::npos);
}

TEST(Trash, ExactBytesAndWhatIsNotThere) {
    TempFolder tmp;
    const TTrashUser user = UserWithHome(tmp / "data");
    const std::string odd = tmp / std::string("a\xFF b%");
    Write(odd);
    Write(tmp / "a? b%");  // the name a lossy conversion would reach
    const TTrashResult result = MoveToTrash(odd, user);
    ASSERT_EQ(result.outcome, TTrashOutcome::Trashed) << result.reason;
    EXPECT_TRUE(fs::exists(tmp / "a? b%"));
    EXPECT_NE(Read(tmp / std::string("data/Trash/info/a\xFF b%.trashinfo")).find("a%FF%20b%25\n"),
              std::string::npos);

    EXPECT_EQ(MoveToTrash(odd, user).outcome, TTrashOutcome::NotFound);
    EXPECT_EQ(MoveToTrash("relative/path", user).outcome, TTrashOutcome::NotFound);
    EXPECT_EQ(MoveToTrash("/", user).outcome, TTrashOutcome::NoTrash);
}

// Another file system: its own trash at its top ($topdir/.Trash-$uid, or
// $topdir/.Trash/$uid when an administrator made .Trash sticky), paths in
// the info relative to the top; read-only: no trash, the item untouched.
TEST(Trash, OtherFileSystemsUseTheirOwnTrash) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    TempFolder tmp;
    const std::string report = testing::InPrivateMounts([&]() -> std::string {
        const std::string disk = tmp / "disk", sticky = tmp / "sticky", ro = tmp / "ro";
        for (const std::string& m : {disk, sticky, ro}) {
            fs::create_directories(m);
            if (::mount("tmpfs", m.c_str(), "tmpfs", 0, "size=4m") != 0) return "skip";
        }
        const TTrashUser user = UserWithHome(tmp / "data");
        std::string out;
        fs::create_directories(disk + "/sub");
        Write(disk + "/sub/f");
        TTrashResult r = MoveToTrash(disk + "/sub/f", user);
        out += r.reason + "|" + Read(disk + "/.Trash-0/info/f.trashinfo").substr(0, 24) + "|" +
               (fs::exists(disk + "/.Trash-0/files/f") ? "there" : "missing") + "\n";
        fs::create_directories(sticky + "/.Trash");
        ::chmod((sticky + "/.Trash").c_str(), 01777);
        Write(sticky + "/g");
        r = MoveToTrash(sticky + "/g", user);
        out +=
            r.reason + "|" + (fs::exists(sticky + "/.Trash/0/files/g") ? "shared" : "not") + "\n";
        Write(ro + "/h");
        ::mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
        r = MoveToTrash(ro + "/h", user);
        out += std::string(r.outcome == TTrashOutcome::NoTrash ? "refused" : "moved") + "|" +
               (fs::exists(ro + "/h") ? "kept" : "lost") + "\n";
        out += fs::exists(tmp / "data") ? "home trash made" : "home untouched";
        return out;
    });
    if (report == "skip") GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(report,
              "|[Trash Info]\nPath=sub/f\n|there\n"
              "|shared\n"
              "refused|kept\n"
              "home untouched");
}

}  // namespace
}  // namespace plenova
