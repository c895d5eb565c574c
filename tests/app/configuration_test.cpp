/*
 * Exercises the settings file from finding and reading it to saving it at close, along with the
 * window state kept in it. Ini text is parsed into a TIniFile, wrapped by TConfiguration, turned
 * into a TWindowState by RestoreWindowState and put back by SaveWindowState; Flush then takes
 * changes to disk. Many tests stay in memory, while those about ownership, modes and failed saves
 * use real files in temporary folders. StartAndClose condenses one load, change and save into a
 * line of text, which lets a child process run it and hand back the outcome.
 */
#include "app/configuration.h"
#include "app/window_state.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/invoking_user.h"

#include "app/in_child.h"
#include "resultfile/result_fixture.h"

namespace plenova {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(Configuration, StoredTextAndIniRoundTrip) {
    // Non-ASCII text is stored as a prefix and the hex of its UTF-8 bytes: 74 is t, c3a9 is the
    // accented letter, 73 is s, 74 is t. Pure ASCII stays readable.
    EXPECT_EQ(EncodeStoredText("t\xC3\xA9st"), "{UTF8}:74c3a97374");
    EXPECT_EQ(EncodeStoredText("test"), "test");
    EXPECT_EQ(DecodeStoredText("{UTF8}:74c3a97374"), "t\xC3\xA9st");
    // The expected value is built with a length of 2 because the second byte is NUL, and a bare
    // literal would end before it.
    EXPECT_EQ(DecodeStoredText("{UTF8}:74zz7"),
              std::string("t\0", 2));  // bad pair 0, odd digit dropped
    EXPECT_EQ(DecodeStoredText("plain"), "plain");
    // Found by fuzzing: plain text starting with the prefix read back as hex.
    EXPECT_EQ(DecodeStoredText(EncodeStoredText("{UTF8}:ab")), "{UTF8}:ab");

    TempFolder dir;
    const std::string path = dir.File("Plenova3.ini");
    WriteBytes(
        path,
        "\xEF\xBB\xBF; a "
        "comment\r\n[frmPlenovaMain]\r\ndecimalplaces=7\r\nUITheme=5\r\nunknown=kept\r\n"
        "actShowFreeSpace_Checked=yes\r\nvst_header_SortColumn=4\r\nvstext_header_SortColumn=6\r\n"
        "[Other]\r\nx=1\r\n");
    // The mark is removed from the file itself, so the first 11 bytes on disk are then the
    // comment's.
    StripUtf8Bom(path);
    EXPECT_EQ(ReadBytes(path).substr(0, 11), "; a comment");
    const TConfiguration config = TConfiguration::Load({path, true, {}});
    // Values out of range are replaced, not clamped to the nearest limit: 7 decimal places become
    // 1, and theme 5 becomes 0.
    EXPECT_EQ(config.DecimalPlaces(), 1);
    EXPECT_EQ(config.UiTheme(), 0);
    EXPECT_TRUE(config.ShowFreeSpace());
    // Column 4 is refused for the tree, though the extension list accepts its own 6. The result is
    // an empty optional, not a column number.
    EXPECT_FALSE(config.TreeSortColumn());
    EXPECT_EQ(config.ExtSortColumn(), 6);
    EXPECT_FALSE(config.RunAsAdmin());  // off in every configuration on Linux
    EXPECT_FALSE(TConfiguration(TIniFile(), false).RunAsAdmin());

    // The first list comes back below as the search history and the third as the exclude filters.
    // Save writes the file, and the raw bytes are checked before anything is parsed again.
    TConfiguration changed = config;
    changed.SaveHistories({"t\xC3\xA9st", "b", "c"}, {}, {"x"});
    changed.Ini().Save();
    const std::string text = ReadBytes(path);
    EXPECT_NE(text.find("unknown=kept"), std::string::npos);
    EXPECT_NE(text.find("[Other]\r\nx=1\r\n"), std::string::npos);  // lines kept as they were
    EXPECT_NE(text.find("numitems=3"), std::string::npos);
    EXPECT_NE(text.find("search1={UTF8}:74c3a97374"), std::string::npos);
    EXPECT_NE(text.find("search3=c"), std::string::npos);
    TConfiguration again = TConfiguration::Load({path, true, {}});
    EXPECT_EQ(again.History(THistory::Search), (std::vector<std::string>{"t\xC3\xA9st", "b", "c"}));
    EXPECT_EQ(again.History(THistory::FilterExclude), std::vector<std::string>{"x"});

    // Reset: the file goes and nothing writes it back.
    EXPECT_EQ(again.ResetConfiguration(), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    // A value is changed first so that Flush would have something to write if the reset were
    // forgotten.
    again.Ini().WriteInteger(kMainSection, "decimalplaces", 2);
    again.Flush();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(again.ReadOnly());
}

// A damaged count (found by fuzzing: start-up looped for minutes over a
// count of two billion) reads only the entries that are there.
TEST(Configuration, ListCountsBeyondTheSectionsKeys) {
    TIniFile ini;
    // The first count is the largest signed 32-bit number, yet only two entries exist. Reading
    // must be bounded by the keys present, not by the count.
    ini.Parse(
        "[history]\r\nnumitems=2147483647\r\nsearch1=a\r\nsearch2=b\r\n"
        "[CustomFolders]\r\nNumCustomFolders=2000000000\r\nCustomFolder1=/srv\r\n");
    const TConfiguration config(ini, false);
    EXPECT_EQ(config.History(THistory::Search), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(config.CustomFolders(), std::vector<std::string>{"/srv"});
}

TEST(Configuration, FileLocation) {
    TempFolder dir;
    // Each step below takes away the source that won before, so the next in line shows: the
    // option's folder, the administrator's file, the program's folder, then the user's
    // configuration folder.
    TConfigLocationInputs in;
    in.adminFile = dir.File("absent");
    in.executable = dir.File("bin/plenova");
    in.home = dir.File("home");
    // The option's folder is created.
    in.configfolder = dir.File("chosen/deeper/");
    TConfigLocation location = GetConfigFilePath(in);
    EXPECT_EQ(location.path, dir.File("chosen/deeper/Plenova3.ini"));
    EXPECT_TRUE(location.portable);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("chosen/deeper")));
    // Just the fixed wording, 35 characters long, is compared; what follows it is left open.
    EXPECT_EQ(location.log.front().substr(0, 35), "Config folder set via command line:");
    // The administrator's file.
    in.configfolder.clear();
    // The administrator's file holds the name of a folder. Its line end must be dropped before the
    // ini name is added, or the path would contain a newline.
    WriteBytes(dir.File("admin"), dir.File("shared") + "\n");
    in.adminFile = dir.File("admin");
    EXPECT_EQ(GetConfigFilePath(in).path, dir.File("shared/Plenova3.ini"));
    in.adminFile = dir.File("absent");
    // Beside the program, unless it is installed.
    EXPECT_EQ(GetConfigFilePath(in).path, dir.File("bin/Plenova3.ini"));
    // A program in /usr/bin counts as installed, so its own folder is passed over and the location
    // is no longer portable.
    in.executable = "/usr/bin/plenova";
    location = GetConfigFilePath(in);
    EXPECT_EQ(location.path, dir.File("home/.config/Plenova3/Plenova3.ini"));
    EXPECT_FALSE(location.portable);
    // The home folder is still set here, which shows that the XDG folder goes before home/.config.
    in.xdgConfigHome = dir.File("xdg");
    EXPECT_EQ(GetConfigFilePath(in).path, dir.File("xdg/Plenova3/Plenova3.ini"));
}

TEST(Configuration, TreemapColoursFromTheFile) {
    TIniFile ini;
    // Colour keys count from 0 and extension keys from 1, so color0 belongs to tmfileextensions1.
    // The space after the comma and the case of the extension do not matter.
    ini.Parse(
        "[frmPlenovaMain]\ncolor0=255\ntmfileextensions1=abc, def\ntreemapcolorbysize=FALSE\n");
    TTreemapColours colours;
    TConfiguration(ini, false).LoadTreemapColours(colours);
    EXPECT_EQ(colours.tm_pallete[0], 255u);
    EXPECT_FALSE(colours.bColorBySize);
    EXPECT_EQ(colours.GetExtensionColor(u"x.DEF"), 255u);
}

TEST(WindowState, RestoreAppliesTheCommandLineAndSaveKeepsOnlyAcceptedSortColumns) {
    TIniFile ini;
    ini.Parse(
        "[frmPlenovaMain]\nedFilterInclude_Text={UTF8}:74c3a97374\nfontsize=9\nenabledragdrop=7\n"
        "vst_header_SortColumn=8\nvstfiles_header_SortColumn=5\ncol3width=120\npageindex=9\n"
        "rbMatchPath_Checked=FALSE\n");
    TConfiguration config(ini, false);
    // Restoring also changes the configuration it reads: fontsize is dropped, and enabledragdrop=7
    // is stored again as 0. That is why config cannot be const here.
    TWindowState state = RestoreWindowState(config, TCommandLine({"--sortby=1"}));
    EXPECT_EQ(state.filterInclude, "t\xC3\xA9st");
    EXPECT_FALSE(state.filterscanresults);
    EXPECT_FALSE(state.enabledragdrop);  // on only for "1"
    EXPECT_EQ(config.Ini().ReadString(kMainSection, "enabledragdrop"),
              "0");  // written back settled
    EXPECT_FALSE(config.Ini().Read(kMainSection, "fontsize"));
    EXPECT_FALSE(state.treeSortColumn);  // the command line's sortby wins
    EXPECT_EQ(state.treeColumns[3].width, 120);
    // The stored index 9 is not kept; the state starts at 0.
    EXPECT_EQ(state.pageindex, 0);
    EXPECT_FALSE(state.matchPath);

    // The same configuration is restored again with a filter given. That filter replaces the
    // stored text in this state only, after its quotes and bars are normalised.
    const TWindowState filtered =
        RestoreWindowState(config, TCommandLine({"--filter='a b' | c", "--filterfullpath=0"}));
    EXPECT_TRUE(filtered.filterscanresults);
    EXPECT_EQ(filtered.filterInclude, "\"a b\"|c");
    EXPECT_FALSE(filtered.matchPathFilter);
    EXPECT_EQ(filtered.filesSortColumn, 5);

    state.treeSortColumn = 4;  // sorted by Modified: not kept
    state.filesSortColumn = 2;
    state.searchHistory = {"one", "two"};
    SaveWindowState(config, state);
    // The key must be gone altogether: leaving it alone could bring back the 8 from the start, and
    // writing the new value would store the refused 4.
    EXPECT_FALSE(config.Ini().Read(kMainSection, "vst_header_SortColumn"));
    EXPECT_EQ(config.Ini().ReadString(kMainSection, "vstfiles_header_SortColumn"), "2");
    // The saved state comes from the first restore, so the stored filter is written and not the
    // one from the second command line.
    EXPECT_EQ(config.Ini().ReadString(kMainSection, "edFilterInclude_Text"), "{UTF8}:74c3a97374");
    EXPECT_EQ(config.Ini().ReadInteger(kHistorySection, "numitems", 0), 2);
}

// A root process started through pkexec writes the user's configuration as
// root; the file must go back to the user who can then save it again.
TEST(Configuration, SavedAsRootForAUserStaysTheUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    // This must be the same id as in PKEXEC_UID below, since that variable names the user the root
    // process acts for.
    constexpr uid_t kUser = 65534;
    TempFolder usersFolder, rootsFolder;
    ASSERT_EQ(::chown(usersFolder.path.c_str(), kUser, kUser), 0);
    ::setenv("PKEXEC_UID", "65534", 1);
    // The same save runs in both folders, and the new file's owner must follow the folder's. The
    // 0u gives both pairs one type, which the braced list needs, as uid_t is unsigned.
    for (const auto& [folder, owner] :
         {std::pair{&usersFolder, kUser}, std::pair{&rootsFolder, 0u}}) {
        TConfiguration config(TIniFile(folder->File("Plenova3.ini")), true);
        config.Ini().Write(kMainSection, "decimalplaces", "2");
        config.Flush();
        struct stat info {};
        ASSERT_EQ(::stat(folder->File("Plenova3.ini").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, owner) << "a root-owned folder keeps a root-owned file";
    }
    // A link in the user's folder is followed only to the user's own file:
    // root never writes a system file through it.
    const std::string own = usersFolder.File("own.ini"), link = usersFolder.File("link.ini");
    WriteBytes(own, "[frmPlenovaMain]\n");
    // The test runs as root, so the file it just wrote is root's. Without this change of owner the
    // link would not lead to the user's own file.
    ASSERT_EQ(::chown(own.c_str(), kUser, kUser), 0);
    ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
    TConfiguration followed(TIniFile(link), true);
    followed.Ini().Write(kMainSection, "decimalplaces", "2");
    followed.Flush();
    EXPECT_NE(ReadBytes(own).find("decimalplaces=2"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(own.c_str(), &info), 0);
    // Writing as root through the link must not leave the target in root's hands.
    EXPECT_EQ(info.st_uid, kUser);
    const std::string system = rootsFolder.File("system-file"), trap = usersFolder.File("trap.ini");
    WriteBytes(system, "root:x:0:0\n");
    // The link lies in the folder the user controls, but its target belongs to root. Flush has to
    // throw here, and neither the target's content nor its owner may change.
    ASSERT_EQ(::symlink(system.c_str(), trap.c_str()), 0);
    TConfiguration trapped(TIniFile(trap), true);
    trapped.Ini().Write(kMainSection, "decimalplaces", "2");
    EXPECT_THROW(trapped.Flush(), std::runtime_error);
    EXPECT_EQ(ReadBytes(system), "root:x:0:0\n");
    ASSERT_EQ(::stat(system.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    ::unsetenv("PKEXEC_UID");
    // The environment is shared by the whole process, so the variable is removed again; without it
    // no invoking user is found.
    EXPECT_FALSE(InvokingUser());
}

// Loads the configuration at path, changes it and saves it as the window
// does at close: "reason: ...; saved: ..." (the error, or "yes").
std::string StartAndClose(const std::string& path) {
    TConfiguration config = TConfiguration::Load({path, true, {}});
    // The reason and maxfiles are taken before the change. A maxfiles of 100 shows that the file
    // was read, and 1000 that the default is in use.
    std::string report = "reason: " + config.NotSavedReason() + "; maxfiles " +
                         std::to_string(config.MaxFiles()) + "; saved: ";
    config.Ini().WriteInteger(kMainSection, "decimalplaces", 3);
    // The padding makes the new file need five 4 KB pages (20000 / 4096 is about 4.9), so it
    // cannot fit the one-page file system used further down.
    config.Ini().Write("padding", "text", std::string(20000, 'x'));
    try {
        // An error becomes text instead of leaving the function, so a child process can return it
        // like any other result.
        config.Flush();
        report += "yes";
    } catch (const std::exception& e) {
        report += e.what();
    }
    return report;
}

// The result includes the file type bits, which is why the checks compare with S_IFREG. A file of
// mode 000 therefore still differs from 0, the answer when stat fails. Without follow a link
// itself is looked at.
mode_t ModeOf(const std::string& path, bool follow = true) {
    struct stat info {};
    if ((follow ? ::stat : ::lstat)(path.c_str(), &info) != 0) return 0;
    return info.st_mode;
}

// A name starting with a dot counts as a leftover of a save. This works because the tests put no
// such names into their folders; subfolders are not searched.
bool HasTemporaryFile(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().front() == '.') return true;
    return false;
}

// The 100 differs from the default of 1000 so the two can be told apart, and the 30 bytes fit into
// a single page.
constexpr std::string_view kUsersSettings = "[frmPlenovaMain]\nmaxfiles=100\n";

// A configuration the program cannot read is never written over; one it
// can read is written through links, keeps its mode, and a failed save
// says why and leaves the file as it was.
TEST(Configuration, SavingNeverHarmsTheFile) {
    {
        SCOPED_TRACE("a folder under the name");
        TempFolder dir;
        const std::string path = dir.File("Plenova3.ini");
        std::filesystem::create_directories(path);
        WriteBytes(path + "/kept", "kept");
        const std::string report = testing::InChild(false, [&] { return StartAndClose(path); });
        // "saved: yes" means just that Flush raised no error. Nothing is written after a failed
        // read, and the reason tells the user why.
        EXPECT_EQ(report, "reason: " + path +
                              " could not be read (Is a directory); maxfiles "
                              "1000; saved: yes");
        EXPECT_EQ(ReadBytes(path + "/kept"), "kept");
    }
    {
        SCOPED_TRACE("a file of mode 000");
        TempFolder dir;
        const std::string path = dir.File("Plenova3.ini");
        ::chmod(dir.path.c_str(), 0777);
        WriteBytes(path, kUsersSettings);
        ::chmod(path.c_str(), 0);
        // The child gets true here and for the unwritable folder, the two cases expecting
        // "Permission denied", which root would not get from mode bits.
        const std::string report = testing::InChild(true, [&] { return StartAndClose(path); });
        EXPECT_EQ(report, "reason: " + path +
                              " could not be read (Permission denied); maxfiles "
                              "1000; saved: yes");
        // The folder is writable, so an unreadable file could still be replaced by renaming
        // another over it. Unchanged bytes and mode show that this was not done.
        EXPECT_EQ(ReadBytes(path), kUsersSettings);
        EXPECT_EQ(ModeOf(path), S_IFREG | 0);
        EXPECT_FALSE(HasTemporaryFile(dir.path));
    }
    {
        SCOPED_TRACE("a symbolic link to a file of mode 0640");
        TempFolder dir;
        const std::string path = dir.File("Plenova3.ini"), real = dir.File("dotfiles.ini");
        WriteBytes(real, kUsersSettings);
        ::chmod(real.c_str(), 0640);
        // The target is relative and resolves against the link's folder, not the current one.
        ASSERT_EQ(::symlink("dotfiles.ini", path.c_str()), 0);
        EXPECT_EQ(testing::InChild(false, [&] { return StartAndClose(path); }),
                  "reason: ; maxfiles 100; saved: yes");
        // Replacing the name itself would turn the link into a plain file and leave the real one
        // stale. The mode 0640 is also distinct from the 0600 a new file gets.
        EXPECT_TRUE(S_ISLNK(ModeOf(path, false)));
        EXPECT_NE(ReadBytes(real).find("decimalplaces=3"), std::string::npos);
        EXPECT_EQ(ModeOf(real), S_IFREG | 0640);
    }
    {
        SCOPED_TRACE("no file yet");
        TempFolder dir;
        const std::string path = dir.File("Plenova3.ini");
        // A missing file is no read failure: the reason stays empty, the defaults apply and saving
        // creates the file.
        EXPECT_EQ(testing::InChild(false, [&] { return StartAndClose(path); }),
                  "reason: ; maxfiles 1000; saved: yes");
        EXPECT_EQ(ModeOf(path), S_IFREG | 0600) << "search histories are private";
    }
    {
        SCOPED_TRACE("a folder that cannot be written");
        TempFolder dir;
        const std::string path = dir.File("Plenova3.ini");
        WriteBytes(path, kUsersSettings);
        ::chmod(dir.path.c_str(), 0555);
        const std::string report = testing::InChild(true, [&] { return StartAndClose(path); });
        // The old settings were read, so this save is really tried. It fails because the new
        // content first goes into another file in the same folder.
        EXPECT_EQ(report, "reason: ; maxfiles 100; saved: " + path + ": cannot create a file in " +
                              dir.path.string() + ": Permission denied");
        // The folder's write permission is given back afterwards, because an ordinary user could
        // not delete the entries in it otherwise.
        EXPECT_EQ(ReadBytes(path), kUsersSettings);
        ::chmod(dir.path.c_str(), 0755);
    }
    // Mounting needs root. A plain return keeps the results of the blocks above, where a skip
    // would mark the whole test as skipped.
    if (::geteuid() != 0) return;
    {
        SCOPED_TRACE("a full file system");
        TempFolder dir;
        const std::string folder = dir.File("full"), path = folder + "/Plenova3.ini";
        std::filesystem::create_directories(folder);
        // A tmpfs of one page in a mount namespace of the child: the file
        // fills it, its replacement finds no room.
        const std::string report = testing::InChild(false, [&]() -> std::string {
            // The order matters: first a namespace of its own, then every mount made private, and
            // only then the tmpfs. With shared propagation the new mount could otherwise appear
            // outside the child.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4k") != 0)
                return "no mount namespace";
            WriteBytes(path, kUsersSettings);
            const std::string saved = StartAndClose(path);
            // The tmpfs is visible only inside the child, so the file's content and any leftover
            // must be reported in the returned text.
            return saved + "; after: " + ReadBytes(path) +
                   (HasTemporaryFile(folder) ? "; a temporary file stays" : "");
        });
        if (report == "no mount namespace") GTEST_SKIP() << report;
        EXPECT_EQ(report, "reason: ; maxfiles 100; saved: " + path +
                              ": No space left on device; after: " + std::string(kUsersSettings));
    }
}

TEST(WindowState, StoredPropertiesRoundTrip) {
    // The ini is empty, so the first restore yields the defaults checked next.
    TConfiguration config(TIniFile(), false);
    TWindowState state = RestoreWindowState(config, TCommandLine());
    EXPECT_EQ(state.stored.displayUnit, TSizeUnit::Dynamic);
    EXPECT_TRUE(state.stored.autoScan);
    EXPECT_EQ(state.stored.treemapHeight, 223);
    EXPECT_EQ(state.stored.extWidth, 488);
    // The unit, the scan switch and the height are set to something other than those defaults, so
    // the second restore cannot succeed by falling back to them.
    state.stored.displayUnit = TSizeUnit::GB;
    state.stored.autoScan = false;
    state.stored.treemapHeight = 300;
    state.stored.showFolders = true;
    state.stored.exportInitialDir = "/tmp/exports";
    state.geometry = "01d9d0cb";
    SaveWindowState(config, state);
    // Exactly one unit is TRUE.
    EXPECT_EQ(config.Ini().ReadString(kMainSection, "actDisplayGB_Checked"), "TRUE");
    // Units are stored as one key each, so choosing GB must also switch off the earlier Dynamic.
    EXPECT_EQ(config.Ini().ReadString(kMainSection, "actDisplayDynamic_Checked"), "FALSE");
    // Nothing is flushed in between: the second restore reads what the save left in the same
    // object in memory.
    const TWindowState again = RestoreWindowState(config, TCommandLine());
    EXPECT_EQ(again.stored.displayUnit, TSizeUnit::GB);
    EXPECT_FALSE(again.stored.autoScan);
    EXPECT_EQ(again.stored.treemapHeight, 300);
    EXPECT_TRUE(again.stored.showFolders);
    EXPECT_EQ(again.stored.exportInitialDir, "/tmp/exports");
    EXPECT_EQ(again.geometry, "01d9d0cb");
}

}  // namespace
}  // namespace plenova
