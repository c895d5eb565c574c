// The look that follows the desktop: the portal's colour scheme read at
// start and followed as it changes, on a private session bus with a
// stand-in portal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPalette>
#include <QTest>
#include <thread>

#include "gui/theme.h"
#include "resultfile/result_fixture.h"
#include "shell/private_bus.h"

namespace plenova {
namespace {

bool DarkPalette() {
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

TEST(Theme, AutoFollowsTheDesktopsColourScheme) {
    testing::TPrivateBus bus;
    if (!bus.Running()) GTEST_SKIP() << "dbus-daemon did not start";
    testing::TempFolder dir;
    const std::string scheme = dir.File("scheme");
    testing::WriteBytes(scheme, "1");
    const pid_t portal = testing::StartProgram({STAND_IN_PORTAL, scheme});
    QDBusConnection connection = QDBusConnection::connectToBus(
        QString::fromStdString(std::getenv("DBUS_SESSION_BUS_ADDRESS")),
        QStringLiteral("theme-test"));
    ASSERT_TRUE(connection.isConnected());
    // The portal is a separate process and owns its name only some time after its start. Up to 500
    // rounds of 10 ms give it about five seconds before the first Read.
    for (int i = 0; i < 500 && !connection.interface()->isServiceRegistered(
                                   QStringLiteral("org.freedesktop.portal.Desktop"));
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    EXPECT_TRUE(IsSystemDarkMode(connection));
    testing::WriteBytes(scheme, "0");
    EXPECT_FALSE(IsSystemDarkMode(connection));
    testing::WriteBytes(scheme, "2");  // prefers light
    EXPECT_FALSE(IsSystemDarkMode(connection));

    // A change said on the bus reaches the window's look.
    TDesktopColourScheme desktop(connection);
    QObject::connect(&desktop, &TDesktopColourScheme::Changed,
                     [](bool dark) { ApplyPlenovaTheme(dark, false); });
    auto say = [&](const char* key, uint value) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The signal wraps the value in one variant, where the reply to Read has two.
        signal << QStringLiteral("org.freedesktop.appearance") << QString::fromLatin1(key)
               << QVariant::fromValue(QDBusVariant(value));
        connection.send(signal);
    };
    // Starting light means that a dark palette below can come only from the signal.
    ApplyPlenovaTheme(false, false);
    say("color-scheme", 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return DarkPalette(); }, 5000));
    say("contrast", 0);  // another setting: no change
    // Nothing arrives to wait for here, so the event loop runs for 200 ms. The 0 sent would turn
    // the look light if the key were ignored.
    QTest::qWait(200);
    EXPECT_TRUE(DarkPalette());
    say("color-scheme", 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return !DarkPalette(); }, 5000));
    testing::StopProgram(portal);
    QDBusConnection::disconnectFromBus(QStringLiteral("theme-test"));
}

}  // namespace
}  // namespace plenova
