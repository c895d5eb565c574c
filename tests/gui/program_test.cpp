// The real program as a user starts it: on a virtual display, where the
// window opens on a generated tree, scans it, saves its picture and ends;
// without a display; and asking for read access to devices.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

#include "resultfile/result_fixture.h"

namespace plenova {
namespace {

TEST(Program, TheWindowOnAVirtualDisplayShowsTheScannedTree) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    testing::TempFolder dir;
    const std::string tree = dir.File("tree"), shot = dir.File("shot.png");
    ASSERT_EQ(std::system((std::string(PLENOVA_MAKE_TREE) + " '" + tree + "' 500").c_str()), 0);
    const std::string command = "env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1280x900x24' '" +
                                std::string(PLENOVA_BINARY) + "' --configfolder='" +
                                dir.File("config") + "' --screenshot='" + shot + "' '" + tree +
                                "' >'" + dir.File("log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testing::ReadBytes(dir.File("log"));
    const QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 600);
    // Not blank: text, bars and icons give many colours.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 50u);
    // The treemap below the tree: shaded tiles in strong colours.
    int samples = 0, saturated = 0;
    for (int y = image.height() * 3 / 4; y < image.height() * 92 / 100; y += 4)
        for (int x = 10; x < image.width() - 10; x += 4) {
            ++samples;
            if (QColor(image.pixel(x, y)).hsvSaturation() > 80) ++saturated;
        }
    EXPECT_GT(saturated * 2, samples) << saturated << " of " << samples;
}

// A screenshot of nothing scanned is a failure.
TEST(Program, NothingScannedExitsWithFailure) {
    testing::TempFolder dir;
    const std::string command = "env QT_QPA_PLATFORM=offscreen timeout 60 '" +
                                std::string(PLENOVA_BINARY) + "' --configfolder='" +
                                dir.File("config") + "' --screenshot='" + dir.File("shot.png") +
                                "' '" + dir.File("missing") + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Without a display and without a job option the program prints the totals,
// as a job does, instead of waiting in an invisible window.
TEST(Program, NoDisplayPrintsTheTotals) {
    testing::TempFolder dir;
    const std::string tree = dir.File("tree");
    testing::WriteBytes(dir.File("tree-file"), "");
    std::filesystem::create_directories(tree);
    testing::WriteBytes(tree + "/f", "12345");
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 '" +
        std::string(PLENOVA_BINARY) + "' --configfolder='" + dir.File("config") + "' '" + tree +
        "' >'" + dir.File("out") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testing::ReadBytes(dir.File("out"));
    EXPECT_NE(testing::ReadBytes(dir.File("out")).find("5 Bytes"), std::string::npos)
        << testing::ReadBytes(dir.File("out"));
}

// --admin in a process that cannot read devices starts the program again
// through pkexec, with the display variables (pkexec clears the environment),
// the request to say when its window is up and the relaunch marker, and ends
// once the new window says so; a declined password prompt (pkexec's 126,
// nothing said) opens the window here instead.
TEST(Program, AdminRelaunchesTheWindowThroughPkexec) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs the program as another user";
    testing::TempFolder dir;
    std::filesystem::permissions(dir.path, std::filesystem::perms::all);
    std::filesystem::create_directories(dir.path / "bin");
    const std::string recorded = dir.File("pkexec-args"), shot = dir.File("shot.png");
    const std::string self = std::filesystem::canonical(PLENOVA_BINARY).string();
    const std::string config = "--configfolder=" + dir.File("config");
    // A small folder: the declined case scans it in the window it opens.
    const std::string target = dir.File("bin");
    // A sanitizer build's settings reach the program (env -i clears the rest).
    std::string sanitizer;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            sanitizer += std::string(name) + "='" + value + "' ";
    for (const bool declined : {false, true}) {
        SCOPED_TRACE(declined ? "declined" : "accepted");
        std::filesystem::remove(recorded);
        std::filesystem::remove(shot);
        testing::WriteBytes(dir.File("bin/pkexec"),
                            "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + recorded + "\n" +
                                (declined ? "exit 126\n" : "echo 'plenova: window up'\n"));
        std::filesystem::permissions(dir.File("bin/pkexec"), std::filesystem::perms::all);
        const std::string command =
            "cd '" + dir.path.string() +
            "' && setpriv --reuid=65534 --regid=65534 --clear-groups env -i "
            "PATH='" +
            dir.File("bin") + ":/usr/bin:/bin' DISPLAY=:97 " + sanitizer +
            "QT_QPA_PLATFORM=offscreen '" + self + "' '" + target +
            "' --admin '--screenshot=" + shot + "' '" + config + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::vector<std::string> lines;
        std::istringstream in(testing::ReadBytes(recorded));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"env", "DISPLAY=:97", "QT_QPA_PLATFORM=offscreen",
                                            "PLENOVA_ANNOUNCE_WINDOW=1", self, target, "--admin",
                                            "--screenshot=" + shot, config, "--runningas"}));
        // Only the window of the declined relaunch was shown (and saved).
        EXPECT_EQ(std::filesystem::exists(shot), declined);
    }
}

}  // namespace
}  // namespace plenova
