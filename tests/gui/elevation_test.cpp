// The restart with access to disk devices from the open window: pkexec (a
// stand-in first on PATH) starts the program again, and this window closes
// only once the new one says it is up; a declined password prompt leaves
// it open and says so.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <cstdlib>

#include "gui/elevation_panel.h"
#include "window_fixture.h"

namespace plenova {
namespace {

using testing::Messages;
using testing::WindowFixture;
using testing::WriteBytes;

// PATH and DISPLAY as a desktop session with pkexec has them, while it lives.
class StandInPkexec {
  public:
    StandInPkexec(const std::string& folder, const std::string& script)
        : FPath(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin") {
        std::filesystem::create_directories(folder);
        WriteBytes(folder + "/pkexec", "#!/bin/sh\n" + script);
        std::filesystem::permissions(folder + "/pkexec", std::filesystem::perms::all);
        ::setenv("PATH", (folder + ":" + FPath).c_str(), 1);
        FDisplay = std::getenv("DISPLAY") != nullptr;
        if (!FDisplay) ::setenv("DISPLAY", ":99", 1);
    }
    ~StandInPkexec() {
        ::setenv("PATH", FPath.c_str(), 1);
        if (!FDisplay) ::unsetenv("DISPLAY");
    }

  private:
    std::string FPath;
    bool FDisplay = false;
};

TEST(Elevation, TheWindowClosesOnlyOnceTheNewOneIsUp) {
    WindowFixture f;
    const std::string recorded = f.dir.File("pkexec-args");
    struct Case {
        const char* name;
        std::string script;
        bool closes;
    };
    const Case cases[] = {
        {"declined", "exit 126\n", false},
        {"failed to start", "echo 'plenova: cannot open the display' >&2; exit 1\n", false},
        {"up", "printf '%s\\n' \"$@\" > " + recorded + "\necho 'plenova: window up'\nsleep 1\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInPkexec pkexec(f.dir.File("bin"), c.script);
        // Started on a folder: the restart scans the volume, not that folder too.
        const std::string folder = f.dir.File("bin");
        TfrmPlenovaMain& w = f.Open({folder});
        auto* panel = w.findChild<TElevationPanel*>();
        ASSERT_NE(panel, nullptr);
        bool relaunched = false;
        QObject::connect(panel, &TElevationPanel::Relaunched, [&] { relaunched = true; });
        Messages messages;
        panel->Restart("/dev/sdz1");
        EXPECT_TRUE(panel->Waiting());
        EXPECT_FALSE(w.Action("actRestartAsAdmin")->isEnabled());  // one restart at a time
        ASSERT_TRUE(testing::WaitUntil([&] { return !panel->Waiting(); }, 10000));
        EXPECT_EQ(relaunched, c.closes);
        EXPECT_NE(w.isVisible(), c.closes);
        if (c.closes) {
            EXPECT_TRUE(messages.shown.empty());
            const std::string args = testing::ReadBytes(recorded);
            for (const char* part :
                 {"env\n", "PLENOVA_ANNOUNCE_WINDOW=1\n", "/dev/sdz1\n", "--runningas\n"})
                EXPECT_NE(args.find(part), std::string::npos) << part << " in " << args;
            EXPECT_EQ(args.find(folder + "\n"), std::string::npos) << args;
            EXPECT_NE(args.find("--configfolder="), std::string::npos) << args;
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_NE(messages.shown[0].find("was not restarted as Administrator"),
                      std::string::npos);
            EXPECT_TRUE(w.Action("actRestartAsAdmin")->isEnabled());
        }
        f.Close();
    }
}

// "Don't show this again" leaves only the button; both settings are kept.
TEST(Elevation, TheWarningsChoicesAreKept) {
    WindowFixture f;
    {
        TfrmPlenovaMain& w = f.Open();
        f.Child<QCheckBox>("cbDontShowWarning").setChecked(true);
        EXPECT_TRUE(f.Child<QLabel>("lblWarning").isHidden());
        EXPECT_FALSE(f.Child<QCheckBox>("cbDontShowWarning").isVisibleTo(&w));
        EXPECT_TRUE(
            f.Child<QWidget>("btnRestartAsAdmin").isVisibleTo(&f.Child<QWidget>("panWarning")));
        // As root this process reads devices already: checking it restarts nothing.
        w.Action("actRunAsAdmin")->trigger();
        EXPECT_FALSE(w.findChild<TElevationPanel*>()->Waiting());
        f.Close();
    }
    const std::string ini = testing::ReadBytes(f.ConfigPath());
    EXPECT_NE(ini.find("cbDontShowWarning_Checked=TRUE"), std::string::npos) << ini;
    EXPECT_NE(ini.find("actRunAsAdmin_Checked=TRUE"), std::string::npos) << ini;
    f.Open();
    EXPECT_TRUE(f.Child<QCheckBox>("cbDontShowWarning").isChecked());
    EXPECT_TRUE(f.window->Action("actRunAsAdmin")->isChecked());
}

}  // namespace
}  // namespace plenova
