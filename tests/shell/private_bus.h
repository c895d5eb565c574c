// A session bus of a test's own (dbus-daemon without service folders, so no
// desktop program can start on it) and a stand-in FileManager1 on it that
// records each call. While a TPrivateBus lives, DBUS_SESSION_BUS_ADDRESS
// names it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "started_program.h"

namespace plenova::testing {

inline constexpr char kPrivateBusConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
    "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
    "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>\n"
    "<allow own=\"*\"/></policy></busconfig>\n";

class TPrivateBus {
  public:
    TPrivateBus() {
        FConfig =
            std::filesystem::temp_directory_path() / ("plenova-bus-" + std::to_string(::getpid()));
        std::ofstream(FConfig) << kPrivateBusConfig;
        int address[2];
        if (::pipe(address) != 0) return;
        FDaemon = StartProgram(
            {"dbus-daemon", "--config-file=" + FConfig.string(), "--nofork", "--print-address"},
            address[1]);
        ::close(address[1]);
        char c = 0;
        while (::read(address[0], &c, 1) == 1 && c != '\n')
            FAddress += c;
        ::close(address[0]);
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) FOldAddress = old;
        if (!FAddress.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", FAddress.c_str(), 1);
    }
    ~TPrivateBus() {
        StopProgram(FStandIn);
        StopProgram(FDaemon);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", FOldAddress.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove(FConfig, ignored);
        std::filesystem::remove(FLog, ignored);
    }
    TPrivateBus(const TPrivateBus&) = delete;
    TPrivateBus& operator=(const TPrivateBus&) = delete;

    bool Running() const { return !FAddress.empty(); }

    // The stand-in FileManager1 (standIn: its program), registered once this
    // returns true. With a release file it answers a call only once that
    // file exists (a file manager that takes its time to start).
    bool StartFileManager(const std::string& standIn, const std::string& release = {}) {
        FLog =
            std::filesystem::temp_directory_path() / ("plenova-fm-" + std::to_string(::getpid()));
        std::filesystem::remove(FLog);
        std::vector<std::string> argv = {standIn, FLog.string()};
        if (!release.empty()) argv.push_back(release);
        FStandIn = StartProgram(argv);
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(FAddress),
                                                            QStringLiteral("plenova-test-watcher"));
        QDBusConnectionInterface* names = bus.interface();
        for (int i = 0; i < 500; ++i) {
            if (names && names->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void StopFileManager() {
        StopProgram(FStandIn);
        FStandIn = 0;
    }
    // The last call the stand-in received (the method, then each URI on a
    // line), taken once; empty while none came.
    std::string TakeCall() {
        // Taken by a rename, so that a call the stand-in writes between
        // reading and removing is never removed unread.
        const std::filesystem::path taken = FLog.string() + ".taken";
        std::error_code absent;
        std::filesystem::rename(FLog, taken, absent);
        if (absent) return {};
        std::stringstream text;
        text << std::ifstream(taken).rdbuf();
        std::filesystem::remove(taken);
        return text.str();
    }

  private:
    std::filesystem::path FConfig, FLog;
    std::string FAddress, FOldAddress;
    pid_t FDaemon = 0, FStandIn = 0;
};

}  // namespace plenova::testing
