// The update check in the window, against a scripted server on 127.0.0.1:
// once a day on its own, always when asked, the strip with the newer
// version, and the boxes of an asked-for check.
#include <cstdlib>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "app/update_answer.h"
#include "app/update_server.h"
#include "engine/local_time.h"
#include "gui/theme.h"
#include "gui/update_panel.h"
#include "window_fixture.h"

namespace plenova {
namespace {

using testing::Messages;
using testing::TUpdateServer;
using testing::WaitUntil;
using testing::WindowFixture;

class UpdatePanelTest : public ::testing::Test, public WindowFixture {
  protected:
    void SetUp() override {
        // A stand-in browser first on PATH: it writes down what it opens.
        const std::string bin = dir.File("bin");
        std::filesystem::create_directories(bin);
        std::ofstream(bin + "/xdg-open")
            << "#!/bin/sh\necho \"$@\" >> '" << dir.File("opened") << "'\n";
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        FPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin + ":" + FPath).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", FPath.c_str(), 1); }

    // The settings file before the window opens.
    void WriteSettings(const std::string& lines) {
        std::ofstream(ConfigPath()) << "[frmPlenovaMain]\n" << lines;
    }
    std::string Settings() const { return testing::ReadBytes(ConfigPath()); }
    QWidget& Strip() { return Child<QWidget>("panUpdate"); }

    std::string FPath;
};

TEST_F(UpdatePanelTest, ANewerVersionIsAnnouncedOnceADay) {
    TUpdateServer server(dir.File("requests"));
    ASSERT_TRUE(server.Started());
    WriteSettings("UpdateServer=" + server.Base("newer") + "\n");
    TfrmPlenovaMain& w = Open();
    ASSERT_TRUE(WaitUntil([&] { return Strip().isVisible(); }, 10000));
    EXPECT_EQ(Child<QLabel>("lblUpdate").text(),
              "An update is available (v9.0). Click on the \"View Update\" button to learn more.");
    EXPECT_EQ(Child<QLabel>("lblUpdate").textFormat(), Qt::PlainText);
    // Yellow to white in the light look; the selection colour, darker to
    // the left, in the dark look.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ApplyPlenovaTheme(dark, false);
        QApplication::processEvents();  // the new palette reaches the widgets
        const QImage strip = Strip().grab().toImage();
        const QColor left = strip.pixelColor(3, strip.height() / 2);
        const QColor right = strip.pixelColor(strip.width() - 4, strip.height() / 2);
        if (!dark) {
            EXPECT_GT(left.red(), 200);
            EXPECT_GT(left.green(), 200);
            EXPECT_LT(left.blue(), 80);
            EXPECT_GT(right.blue(), 200);
        } else {
            EXPECT_LT(left.lightness(), right.lightness());
            EXPECT_GT(right.blue(), right.red());
        }
    }
    ApplyPlenovaTheme(false, false);
    // The first check of an installation says so; the day is written.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "/newer/files/plenovaversion.php?ver=" +
                                        std::string(PLENOVA_VERSION_TEXT) + "&newinstall=1");
    EXPECT_NE(Settings().find("LastUpdateCheck=" + std::to_string(DayNumber(LocalNow()))),
              std::string::npos);

    Child<QPushButton>("btnViewUpdate").click();
    EXPECT_TRUE(WaitUntil(
        [&] { return testing::ReadBytes(dir.File("opened")) == "https://example.org/news\n"; }));
    Child<QPushButton>("btnDismissUpdate").click();
    EXPECT_FALSE(Strip().isVisible());

    // Asked for: always sent, and shown again.
    w.Action("actCheckForUpdatesNow")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return Strip().isVisible(); }, 10000));
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].find("newinstall"), std::string::npos);

    // The same day again: no request of its own.
    Close();
    Open();
    QTest::qWait(500);
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_FALSE(Strip().isVisible());
}

TEST_F(UpdatePanelTest, AnAskedForCheckSaysWhatItFound) {
    TUpdateServer server(dir.File("requests"));
    ASSERT_TRUE(server.Started());
    struct Case {
        const char* answer;
        std::string said;
    };
    const Case cases[] = {
        {"equal", "No update found."},
        {"markup", "No update found."},
        {"error500", "Error checking for updates: HTTP 500 Internal Server Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The option off: no check of its own at start.
        WriteSettings("UpdateServer=" + server.Base(c.answer) +
                      "\nactCheckForUpdates_Checked=FALSE\n");
        const size_t before = server.Requests().size();
        TfrmPlenovaMain& w = Open();
        QTest::qWait(300);
        EXPECT_EQ(server.Requests().size(), before);
        Messages messages;
        bool ended = false;
        QObject::connect(&w.Update(), &TUpdatePanel::CheckEnded, [&] { ended = true; });
        w.Action("actCheckForUpdatesNow")->trigger();
        ASSERT_TRUE(WaitUntil([&] { return ended; }, 10000));
        EXPECT_EQ(server.Requests().size(), before + 1);
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.said});
        EXPECT_FALSE(Strip().isVisible());
        Close();
    }
}

TEST_F(UpdatePanelTest, WithoutAServerNothingIsSent) {
    TfrmPlenovaMain& w = Open();
    Messages messages;
    w.Action("actCheckForUpdatesNow")->trigger();
    EXPECT_EQ(messages.shown, std::vector<std::string>{"No update server is configured."});
    EXPECT_EQ(Settings().find("LastUpdateCheck"), std::string::npos);
    // Toggling the option saves at once.
    QAction* option = w.Action("actCheckForUpdates");
    ASSERT_TRUE(option->isChecked());
    option->trigger();
    EXPECT_NE(Settings().find("actCheckForUpdates_Checked=FALSE"), std::string::npos);
}

}  // namespace
}  // namespace plenova
