#include "gui/window_run.h"

#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "app/configuration.h"
#include "app/elevated_start.h"
#include "app/elevation.h"
#include "app/run_mode.h"
#include "engine/diagnostic_log.h"
#include "gui/catalogue_translator.h"
#include "gui/combo_accessible.h"
#include "gui/guarded.h"
#include "gui/main_window.h"
#include "gui/theme.h"

#ifndef PLENOVA_VERSION
#define PLENOVA_VERSION "0"
#endif

namespace plenova {

namespace {

// The toolkit's own errors reach the window through event handlers: they
// are logged and, for running out of memory, shown; the program goes on.
class TPlenovaApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc& e) {
            ReportEscapedException(e, true);
        } catch (const std::exception& e) {
            ReportEscapedException(e, false);
        }
        return false;
    }
};

// --admin, or "Always Run as Administrator": a process that cannot read
// devices starts again through pkexec and ends once the new window is up.
// Without pkexec, or when the password prompt is declined, the window opens
// as it is.
bool RelaunchedElevated(const TCommandLine& cl, bool runAsAdmin) {
    if (!(cl.Flag("admin") || runAsAdmin) || cl.Flag("runningas") || ::geteuid() == 0 ||
        !CanRelaunchElevated())
        return false;
    WriteLogLine("Relaunching through pkexec");
    std::string failure;
    const int output =
        StartWithOutputPipe(WindowRelaunchCommand(SelfExecutable(), cl.Arguments()), failure);
    if (output < 0) {
        WriteLogLine("The relaunch could not start: " + failure);
        return false;
    }
    if (WaitForWindowUp(output)) return true;
    WriteLogLine("The relaunched window did not come up (the password prompt declined?)");
    return false;
}

}  // namespace

int RunWindow(int& argc, char** argv, const TCommandLine& cl) {
    EnableDiagnosticLog(cl.Flag("debug"));
    WriteLogLine(std::string("Plenova ") + PLENOVA_VERSION + " Start");
    WriteLogLine("Command Line: " + cl.JoinOptionArguments());
    // A screenshot needs no screen: it is drawn offscreen when there is none.
    if (!cl.Text("screenshot").empty() && !WindowPlatformAvailable({}))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const TConfigLocation location =
        GetConfigFilePath(ProcessConfigInputs(cl.Text("configfolder")));
    for (const std::string& line : location.log)
        WriteLogLine(line);
    WriteLogLine("Config File: " + location.path);
    TConfiguration config = TConfiguration::Load(location);
    // Before the toolkit opens a display the relaunched process will open.
    if (RelaunchedElevated(cl, config.RunAsAdmin())) return 0;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        WriteLogLine("Qt: " + message.toStdString());
    });
    TPlenovaApplication app(argc, argv);
    InstallComboAccessibility();
    QApplication::setApplicationName(QStringLiteral("Plenova"));
    QApplication::setApplicationVersion(QStringLiteral(PLENOVA_VERSION));
    // The desktop finds the entry (and so the icon) of the window by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("plenova"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("plenova"), QIcon(QStringLiteral(":/icons/plenova.png"))));
    InstallInterfaceLanguage(config.Ini().ReadString(kMainSection, "Language", ""),
                             SelfExecutable());
    SetupPlenovaTheme(config.UiTheme(), config.ClassicTheme());
    // While Auto is chosen the window follows the desktop's colour scheme.
    TDesktopColourScheme desktop;
    QObject::connect(&desktop, &TDesktopColourScheme::Changed, [&config](bool dark) {
        if (config.UiTheme() != 0) return;
        ApplyPlenovaTheme(dark, config.ClassicTheme());
    });
    int status = 0;
    {
        TfrmPlenovaMain window({cl, location.path, cl.Text("screenshot")}, config);
        window.show();
        // A window started through pkexec tells the one that asked for it.
        QTimer::singleShot(0, [] { AnnounceWindowUp(); });
        app.exec();
        status = window.ExitCode();
    }
    WriteLogLine("Terminating");
    return status;
}

}  // namespace plenova
