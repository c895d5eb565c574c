// A stand-in for the desktop portal's settings on a test's private session
// bus: Read("org.freedesktop.appearance", "color-scheme") answers the
// number in the file its argument names, wrapped twice in variants as the
// portal does.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>

namespace {

class TStandInPortal : public QDBusVirtualObject {
  public:
    explicit TStandInPortal(QString file) : FFile(std::move(file)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Settings") ||
            message.member() != QLatin1String("Read"))
            return false;
        QFile in(FFile);
        in.open(QIODevice::ReadOnly);
        const uint scheme = in.readAll().trimmed().toUInt();
        connection.send(message.createReply(
            QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))))));
        return true;
    }

  private:
    QString FFile;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) return 2;
    TStandInPortal portal(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return 1;
    return application.exec();
}
