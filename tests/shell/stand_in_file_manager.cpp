// A stand-in for the desktop's file manager on a test's private session
// bus: it owns org.freedesktop.FileManager1 and writes each call to the
// file its argument names (the method, then each URI on a line), replacing
// the file whole, so a test reads one complete call.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QSaveFile>

namespace {

class TStandInFileManager : public QDBusVirtualObject {
  public:
    explicit TStandInFileManager(QString log) : FLog(std::move(log)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1")) return false;
        QByteArray text = message.member().toLatin1() + '\n';
        if (!message.arguments().isEmpty())
            for (const QString& uri : message.arguments().front().toStringList())
                text += uri.toLatin1() + '\n';
        QSaveFile out(FLog);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(text);
            out.commit();
        }
        connection.send(message.createReply());
        return true;
    }

  private:
    QString FLog;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) return 2;
    TStandInFileManager standIn(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return 1;
    return application.exec();
}
