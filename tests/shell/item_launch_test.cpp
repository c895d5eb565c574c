// Opening items: a stand-in xdg-open first on PATH records the folder it
// started in and its arguments, so the exact bytes that reach the desktop
// are seen; files that could run are never handed over.
#include "shell/item_launch.h"

#include "shell/clipboard_items.h"

#include "shell/stand_in_opener.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace plenova {
namespace {

namespace fs = std::filesystem;

TEST(ItemLaunch, FileUrisKeepEveryByte) {
    EXPECT_EQ(FileUri("/a b/#1%/-rf"), "file:///a%20b/%231%25/-rf");
    EXPECT_EQ(FileUri(std::string("/caf\xC3\xA9\xFF\n")), "file:///caf%C3%A9%FF%0A");
}

// Names a shell would act on reach xdg-open as one argument each, as URIs,
// started in the file's own folder; nothing they name happens.
TEST(ItemLaunch, OpenHandsTheExactFileToTheDesktop) {
    testing::StandInOpener standIn;
    const fs::path folder = standIn.dir / std::string("we ird;\xFF");
    fs::create_directories(folder);
    for (const std::string name : {"$(touch pwned)", "-rf", "; rm x", "q\"u'o`te"}) {
        const std::string path = (folder / name).string();
        std::ofstream(path) << "text";
        ASSERT_EQ(OpenWithDesktop(path), "");
        EXPECT_EQ(standIn.Log(), folder.string() + "\n" + FileUri(path) + "\n") << name;
    }
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    EXPECT_FALSE(fs::exists(standIn.dir / "pwned"));
}

// What file managers read from the clipboard, for a copy and for a cut.
TEST(ItemLaunch, ClipboardFormatsOfCopyAndCut) {
    const std::vector<std::string> paths = {"/a b", std::string("/x/\xFF"), "/-rf"};
    const TClipboardItems copy = ClipboardItems(paths, false);
    EXPECT_EQ(copy.uriList, "file:///a%20b\r\nfile:///x/%FF\r\nfile:///-rf\r\n");
    EXPECT_EQ(copy.gnomeFiles, "copy\nfile:///a%20b\nfile:///x/%FF\nfile:///-rf");
    EXPECT_EQ(copy.kdeCut, "");
    EXPECT_EQ(copy.plainText, std::string("/a b\n/x/\xFF\n/-rf"));
    const TClipboardItems cut = ClipboardItems({"/one"}, true);
    EXPECT_EQ(cut.gnomeFiles, "cut\nfile:///one");
    EXPECT_EQ(cut.kdeCut, "1");
    EXPECT_EQ(cut.plainText, "/one");
}

TEST(ItemLaunch, FilesThatCouldRunAreRecognised) {
    testing::StandInOpener standIn;
    const fs::path d = standIn.dir;
    auto make = [&](const std::string& name, const std::string& bytes, mode_t mode) {
        std::ofstream(d / name, std::ios::binary) << bytes;
        ::chmod((d / name).c_str(), mode);
        return (d / name).string();
    };
    EXPECT_TRUE(MayRunWhenOpened(make("tool", "data", 0744)));
    EXPECT_TRUE(MayRunWhenOpened(make("elf.bin",
                                      std::string("\x7F"
                                                  "ELF\x02",
                                                  5),
                                      0644)));
    EXPECT_TRUE(MayRunWhenOpened(make("script.txt", "#!/bin/sh\n", 0644)));
    EXPECT_TRUE(MayRunWhenOpened(make("app.DESKTOP", "[Desktop Entry]\n", 0644)));
    EXPECT_TRUE(MayRunWhenOpened(make("x.img",
                                      std::string("\x7F"
                                                  "ELF\0\0\0\0AI\x02",
                                                  11),
                                      0644)));
    EXPECT_FALSE(MayRunWhenOpened(make("notes.txt", "plain", 0644)));
    EXPECT_FALSE(MayRunWhenOpened(d.string()));  // a folder opens in the file manager
    EXPECT_NE(StartProgram({"plenova-no-such-program"}, ""), "");
}

// Root for a desktop user (after pkexec): the desktop's programs start as
// that user, with the user's home and without the elevation's markers, in
// the item's folder; a folder the user may not enter is an error, not a
// program started elsewhere.
TEST(ItemLaunch, RootForADesktopUserStartsProgramsAsThatUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    const std::string home = nobody->pw_dir;
    testing::StandInOpener standIn;
    const fs::path out = standIn.dir / "out";
    fs::create_directories(out);
    ::chmod(out.c_str(), 0777);
    const fs::path recorder = standIn.dir / "bin/recorder";
    std::ofstream(recorder) << "#!/bin/sh\n{ id -u; pwd; printf '%s\\n' \"$HOME\" "
                               "\"${PKEXEC_UID-none}\" \"$@\"; } > \"$RECORD\".tmp\n"
                               "mv \"$RECORD\".tmp \"$RECORD\"\n";
    ::chmod(recorder.c_str(), 0755);
    const fs::path folder = standIn.dir / std::string("in \xFF");
    const fs::path closed = standIn.dir / "closed";
    fs::create_directories(folder);
    fs::create_directories(closed);
    ::chmod(closed.c_str(), 0700);
    ::setenv("RECORD", (out / "log").c_str(), 1);
    ::setenv("PKEXEC_UID", std::to_string(nobody->pw_uid).c_str(), 1);
    const std::string started = StartProgram({"recorder", "-rf", "$(id)"}, folder.string());
    const std::string refused = StartProgram({"recorder"}, closed.string());
    ::unsetenv("PKEXEC_UID");
    ASSERT_EQ(started, "");
    EXPECT_EQ(refused, "recorder: Permission denied");
    for (int i = 0; i < 500 && !fs::exists(out / "log"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::stringstream log;
    log << std::ifstream(out / "log").rdbuf();
    EXPECT_EQ(log.str(), std::to_string(nobody->pw_uid) + "\n" + folder.string() + "\n" + home +
                             "\nnone\n-rf\n$(id)\n");
}

}  // namespace
}  // namespace plenova
