// The file-manager menus, the desktop entry and the MFT type, written into
// a private data folder and read back by the programs that use them: GLib's
// launcher parses the Exec key, a child process's QMimeDatabase types the
// files, desktop-file-validate checks the entry, and "plenova -uninstall"
// takes everything of ours away again.
#include "shell/desktop_registration.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/program_run.h"
#include "shell/desktop_programs.h"

namespace plenova {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

// A stand-in program that records how it was started, one line each.
void WriteRecorder(const fs::path& path, const fs::path& log) {
    Write(path,
          "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + log.string() + ".tmp'\nmv '" +
              log.string() + ".tmp' '" + log.string() + "'\n",
          fs::perms(0755));
}

std::string WaitForLog(const fs::path& log) {
    for (int i = 0; i < 500 && !fs::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string text = Read(log);
    fs::remove(log);
    return text;
}

struct Registration {
    TempFolder dir;
    TRegistrationPlaces places{dir.path.string() + "/data", PLENOVA_BINARY};
    fs::path File(const std::string& relative) const {
        return fs::path(places.dataHome) / relative;
    }
};

TEST(DesktopRegistration, WritesMarkedFilesOnceAndValidEntries) {
    Registration r;
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::Register, r.places), "");
    for (const std::string& file : RegistrationFiles())
        EXPECT_TRUE(fs::exists(r.File(file))) << file;
    const std::string entry = Read(r.File("applications/plenova.desktop"));
    EXPECT_NE(entry.find("MimeType=application/x-plenova-mft;\n"), std::string::npos);
    EXPECT_EQ(entry.find("inode/directory"), std::string::npos);  // never the folder handler
    EXPECT_FALSE(fs::exists(r.File("applications/mimeapps.list")));
    EXPECT_TRUE((fs::status(r.File("kio/servicemenus/plenova.desktop")).permissions() &
                 fs::perms::owner_exec) != fs::perms::none);
    if (!FindOnPath("desktop-file-validate").empty()) {
        const testing::TRun check = testing::RunProgram(
            "desktop-file-validate", {r.File("applications/plenova.desktop")}, r.dir);
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_EQ(check.out + check.err, "");
    }
    // Written twice: the same files, not even rewritten.
    struct stat before {
    }, after{};
    ::stat(r.File("applications/plenova.desktop").c_str(), &before);
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::Register, r.places), "");
    ::stat(r.File("applications/plenova.desktop").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(Read(r.File("applications/plenova.desktop")), entry);
}

// The Exec key read by GLib's launcher gives back the program's exact path
// and the file as one argument each, whatever the path holds.
TEST(DesktopRegistration, ExecStartsTheExactProgram) {
    if (FindOnPath("gio").empty()) GTEST_SKIP() << "no gio";
    TempFolder dir;
    const fs::path log = fs::path(dir.path) / "log";
    for (const std::string folder :
         {"two words", "q\"uote", "$HOME", "back\\slash", "`id`", "it's", "caf\xC3\xA9"}) {
        const fs::path program = fs::path(dir.path) / folder / "plenova";
        WriteRecorder(program, log);
        const TRegistrationPlaces places{dir.path.string() + "/data", program.string()};
        ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::Register, places), "");
        const std::string dump = dir.path.string() + "/x y.MFT";
        const testing::TRun run = testing::RunProgram(
            "gio", {"launch", places.dataHome + "/applications/plenova.desktop", dump}, dir);
        ASSERT_EQ(run.status, 0) << folder << ": " << run.err;
        EXPECT_EQ(WaitForLog(log), program.string() + "\n" + dump + "\n") << folder;
    }
}

// By the Desktop Entry rules a "%" is doubled and the string's backslashes
// are doubled again; a path a desktop entry cannot hold is refused.
TEST(DesktopRegistration, ExecQuotingByTheDesktopEntryRules) {
    EXPECT_EQ(DesktopExecArgument("/opt/100% sure/plenova"), "\"/opt/100%% sure/plenova\"");
    EXPECT_EQ(DesktopExecArgument("/a\\b$c`d\"e"), "\"/a\\\\\\\\b\\\\$c\\\\`d\\\\\"e\"");
    EXPECT_EQ(DesktopExecArgument("/bad\xFF"), std::nullopt);
    EXPECT_EQ(DesktopExecArgument("/line\nbreak"), std::nullopt);
    EXPECT_EQ(ShellWord("/it's"), "'/it'\\''s'");
    // Such a program is still offered where a shell word can hold it.
    Registration r;
    r.places.executable = "/opt/bad\xFF/plenova";
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::Register, r.places), "");
    EXPECT_FALSE(fs::exists(r.File("applications/plenova.desktop")));
    EXPECT_TRUE(fs::exists(r.File("nautilus/scripts/Plenova")));
}

// The MIME type as the desktop reads it: a process of its own, with the
// private data folder in front of the system's.
TEST(DesktopRegistration, AChildProcessTypesMftDumps) {
    if (FindOnPath("update-mime-database").empty()) GTEST_SKIP() << "no update-mime-database";
    Registration r;
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::Register, r.places), "");
    const testing::TRun run = testing::RunProgram(
        MIME_TYPE_OF, {"volume.MFT", "c.mft", "notes.txt"}, r.dir,
        {{"XDG_DATA_HOME=" + r.places.dataHome, "XDG_DATA_DIRS=/usr/local/share:/usr/share"}});
    EXPECT_EQ(run.out, "application/x-plenova-mft\napplication/x-plenova-mft\ntext/plain\n")
        << run.err;
}

// A Name the user gave the entry stays; a file of the same name that is not
// ours is neither replaced nor removed.
TEST(DesktopRegistration, TheUsersEditsAndFilesStay) {
    Registration r;
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::Register, r.places), "");
    const fs::path entry = r.File("applications/plenova.desktop");
    std::string edited = Read(entry);
    edited.replace(edited.find("Name=Plenova"), 12, "Name=Disk hog finder");
    Write(entry, edited);
    const std::string ownScript = "#!/bin/sh\necho the user's own\n";
    Write(r.File("nautilus/scripts/Plenova"), ownScript, fs::perms(0755));
    Write(r.File("applications/other.desktop"), "[Desktop Entry]\nName=Other\n");
    r.places.executable = "/opt/moved/plenova";  // the program moved: followed
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::Register, r.places), "");
    const std::string again = Read(entry);
    EXPECT_NE(again.find("\nName=Disk hog finder\n"), std::string::npos);
    EXPECT_NE(again.find("Exec=\"/opt/moved/plenova\" %f\n"), std::string::npos);
    EXPECT_EQ(Read(r.File("nautilus/scripts/Plenova")), ownScript);
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::Remove, r.places), "");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(Read(r.File("nautilus/scripts/Plenova")), ownScript);
    EXPECT_TRUE(fs::exists(r.File("applications/other.desktop")));
}

// With the option off at start, a copy removes only the entries that start
// that very copy: another copy's registration (and the type and icon its
// entries use) stays.
TEST(DesktopRegistration, RemovingOwnEntriesLeavesAnotherCopys) {
    Registration r;
    r.places.executable = "/opt/a/plenova";
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::Register, r.places), "");
    TRegistrationPlaces other = r.places;
    other.executable = "/opt/b/plenova";
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::RemoveOwnEntries, other), "");
    for (const std::string& file : RegistrationFiles())
        EXPECT_TRUE(fs::exists(r.File(file))) << file;
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::RemoveOwnEntries, r.places), "");
    for (const std::string& file : RegistrationFiles())
        EXPECT_FALSE(fs::exists(r.File(file))) << file;
}

// "-uninstall": everything of ours goes, nothing else; no window, no
// configuration written.
TEST(DesktopRegistration, UninstallRemovesOnlyOurs) {
    Registration r;
    ASSERT_EQ(UpdateFileManagerMenus(TRegistrationChange::Register, r.places), "");
    Write(r.File("applications/other.desktop"), "[Desktop Entry]\nName=Other\n");
    const std::string home = r.dir.path.string() + "/home";
    fs::create_directories(home);
    const testing::TRun run =
        testing::RunProgram(PLENOVA_BINARY, {"-UNINSTALL"}, r.dir,
                            {{"HOME=" + home, "XDG_DATA_HOME=" + r.places.dataHome,
                              "XDG_CONFIG_HOME=" + home + "/.config"}});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& file : RegistrationFiles())
        EXPECT_FALSE(fs::exists(r.File(file))) << file;
    EXPECT_TRUE(fs::exists(r.File("applications/other.desktop")));
    EXPECT_TRUE(fs::is_empty(home));
}

// Root for a desktop user (after pkexec) writes nothing into the user's
// data folder itself: the program, started as the user, does.
TEST(DesktopRegistration, RootForADesktopUserRegistersAsThatUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    Registration r;
    fs::permissions(r.dir.path, fs::perms(0755));
    fs::create_directories(r.places.dataHome);
    ASSERT_EQ(::chown(r.places.dataHome.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ::setenv("PKEXEC_UID", std::to_string(nobody->pw_uid).c_str(), 1);
    ::setenv("XDG_DATA_HOME", r.places.dataHome.c_str(), 1);
    const std::string failure =
        UpdateFileManagerMenusOfDesktopUser(TRegistrationChange::Register, r.places);
    ::unsetenv("PKEXEC_UID");
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(fs::exists(r.File("applications/plenova.desktop")));
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(r.places.dataHome)) {
        struct stat info {};
        ::lstat(e.path().c_str(), &info);
        EXPECT_EQ(info.st_uid, nobody->pw_uid) << e.path();
    }
}

}  // namespace
}  // namespace plenova
