// A stand-in for the desktop's file manager on a test's private session
// bus: it owns org.freedesktop.FileManager1 and writes each call to the
// file its argument names (the method, then each URI on a line), replacing
// the file whole, so a test reads one complete call. With a second
// argument it answers only once the file that names exists: a file manager
// that takes its time to start.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QSaveFile>
#include <QThread>

namespace {

class TStandInFileManager : public QDBusVirtualObject {
  public:
    TStandInFileManager(QString log, QString release)
        : FLog(std::move(log)), FRelease(std::move(release)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1")) return false;
        for (int i = 0; !FRelease.isEmpty() && !QFile::exists(FRelease) && i < 3000; ++i)
            QThread::msleep(10);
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
    QString FRelease;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2 && argc != 3) return 2;
    TStandInFileManager standIn(QString::fromLocal8Bit(argv[1]),
                                argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return 1;
    return application.exec();
}
