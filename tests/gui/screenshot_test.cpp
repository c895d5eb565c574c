// The real program on a virtual display, as a user starts it: the window
// opens on a generated tree, scans it, saves its picture and ends.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <QImage>

#include <cstdlib>
#include <set>

#include "resultfile/result_fixture.h"

namespace plenova {
namespace {

TEST(Screenshot, TheWindowOnAVirtualDisplayShowsTheScannedTree) {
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
}

// A screenshot of nothing scanned is a failure.
TEST(Screenshot, NothingScannedExitsWithFailure) {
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
TEST(Screenshot, NoDisplayPrintsTheTotals) {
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

}  // namespace
}  // namespace plenova
