#include "shell/file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <cstdlib>

#include "shell/item_launch.h"
#include "shell/program_user.h"

namespace plenova {

namespace {

// An answer takes longer only when the file manager has to start first.
constexpr int kReplyTimeoutMs = 5000;

QString MethodOf(TFileManagerCall call) {
    switch (call) {
        case TFileManagerCall::ShowItems:
            return QStringLiteral("ShowItems");
        case TFileManagerCall::ShowFolders:
            return QStringLiteral("ShowFolders");
        case TFileManagerCall::ShowItemProperties:
            return QStringLiteral("ShowItemProperties");
    }
    return {};
}

const QString kConnection = QStringLiteral("plenova-file-manager");

// The desktop user's session bus for a process running as root for that
// user (the file manager then shows the user's view, as the user); this
// process's own session bus otherwise. A connection of its own for each
// request (the requests come one after the other), opened where the
// environment says now, on whichever thread asks.
QDBusConnection DesktopSessionBus() {
    const std::optional<TInvokingUser> user = InvokingUser();
    if (!user) {
        // Named by the environment as it is now (the D-Bus library keeps the
        // first address it saw for its own session bus).
        if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
            return QDBusConnection::connectToBus(QString::fromLocal8Bit(address), kConnection);
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
    }
    const std::string address = SessionBusOf(user->uid);
    if (address.empty()) return QDBusConnection(QStringLiteral("plenova-no-desktop-bus"));
    return QDBusConnection::connectToBus(QString::fromStdString(address), kConnection);
}

// Closes the request's connection whatever the call did.
struct TConnectionEnd {
    ~TConnectionEnd() { QDBusConnection::disconnectFromBus(kConnection); }
};

}  // namespace

bool CallFileManager(TFileManagerCall call, const std::vector<std::string>& paths) {
    if (paths.empty()) return true;
    const TConnectionEnd end;
    QDBusConnection bus = DesktopSessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), MethodOf(call));
    QStringList uris;
    for (const std::string& path : paths)
        uris << QString::fromLatin1(ItemUri(path));  // all ASCII: every other byte is %XX
    message << uris << QString();
    const QDBusMessage reply = bus.call(message, QDBus::Block, kReplyTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace plenova
