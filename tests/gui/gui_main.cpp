// The window's tests run on the offscreen platform, and nothing in them may
// wait for a person: message boxes, file dialogs and started programs are
// answered by the tests (by default: cancel, and start nothing).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "gui/combo_accessible.h"
#include "gui/detached_process.h"
#include "gui/file_dialogs.h"
#include "gui/message_dialog.h"

namespace plenova::testing {
bool gPrivateMounts = false;
}

int main(int argc, char** argv) {
    // Mounts a test makes (as root) are seen by this process and its
    // children only, and vanish with them; made before any thread starts.
    plenova::testing::gPrivateMounts =
        ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test does (the Trash above all) reaches the user's own data,
    // configuration or cache folders.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("plenova-gui-xdg-" + std::to_string(::getpid()));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const std::filesystem::path folder = home / name;
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    // No desktop session either: a file manager asked over D-Bus would open
    // windows on the user's screen.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/plenova-test-bus", 1);
    // The offscreen platform's notices about what it cannot do (window hints,
    // raising, grabbing) are noise here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.contains(QStringLiteral("propagateSizeHints")) &&
            !text.startsWith(QStringLiteral("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    plenova::InstallComboAccessibility();
    plenova::SetMessageAnswerer([](const QString&) { return QMessageBox::Cancel; });
    plenova::SetDialogAnswerer([](const QString&) { return QString(); });
    plenova::SetProcessStarter([](const QString&, const QStringList&) { return false; });
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return failed;
}
