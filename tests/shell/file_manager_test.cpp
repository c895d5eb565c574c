// The file manager asked over D-Bus, on a private session bus started by
// the test (dbus-daemon) with a stand-in FileManager1 that records each
// call: the URIs it receives hold every byte of the paths; without the
// service the call says so, and the window falls back to xdg-open.
#include "shell/file_manager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace plenova {
namespace {

namespace fs = std::filesystem;

pid_t Start(const std::vector<std::string>& argv, int outFd = -1) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (outFd >= 0) ::dup2(outFd, STDOUT_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// A session bus of the test's own, in the environment while it lives. It
// starts no services (no service folders): a desktop's real file manager
// must never come up for a test.
constexpr char kBusConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
    "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
    "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>\n"
    "<allow own=\"*\"/></policy></busconfig>\n";

class PrivateBus : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        config = fs::temp_directory_path() / ("plenova-bus-" + std::to_string(::getpid()));
        std::ofstream(config) << kBusConfig;
        int address[2];
        ASSERT_EQ(::pipe(address), 0);
        daemon = Start(
            {"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address"},
            address[1]);
        ::close(address[1]);
        std::string line;
        char c = 0;
        while (::read(address[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(address[0]);
        ASSERT_FALSE(line.empty()) << "dbus-daemon did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", line.c_str(), 1);
    }
    static void TearDownTestSuite() {
        Stop(daemon);
        fs::remove(config);
    }

    void SetUp() override {
        if (!daemon) GTEST_SKIP();
        log = fs::temp_directory_path() / ("plenova-fm-" + std::to_string(::getpid()));
        fs::remove(log);
    }
    void TearDown() override {
        Stop(standIn);
        fs::remove(log);
    }

    bool StartStandIn() {
        standIn = Start({STAND_IN_FILE_MANAGER, log.string()});
        QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
        for (int i = 0; i < 500; ++i) {
            if (names && names->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string Call() {
        std::stringstream text;
        text << std::ifstream(log).rdbuf();
        fs::remove(log);
        return text.str();
    }

    static inline pid_t daemon = 0;
    static inline fs::path config;
    pid_t standIn = 0;
    fs::path log;
};

TEST_F(PrivateBus, TheFileManagerGetsEveryByteOfThePaths) {
    ASSERT_TRUE(StartStandIn());
    const std::vector<std::string> paths = {std::string("/tmp/a b/x\xFF"), "/tmp/#1/100%",
                                            "/tmp/line\nbreak", "/tmp/-rf"};
    ASSERT_TRUE(CallFileManager(TFileManagerCall::ShowItems, paths));
    EXPECT_EQ(Call(),
              "ShowItems\nfile:///tmp/a%20b/x%FF\nfile:///tmp/%231/100%25\n"
              "file:///tmp/line%0Abreak\nfile:///tmp/-rf\n");
    ASSERT_TRUE(CallFileManager(TFileManagerCall::ShowFolders, {"/tmp/a b"}));
    EXPECT_EQ(Call(), "ShowFolders\nfile:///tmp/a%20b\n");
    ASSERT_TRUE(CallFileManager(TFileManagerCall::ShowItemProperties, {"/etc/passwd"}));
    EXPECT_EQ(Call(), "ShowItemProperties\nfile:///etc/passwd\n");
}

TEST_F(PrivateBus, WithoutAFileManagerTheCallFails) {
    EXPECT_FALSE(CallFileManager(TFileManagerCall::ShowItems, {"/tmp"}));
}

}  // namespace
}  // namespace plenova

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
