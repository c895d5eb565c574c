/*
 * Offers a restart with access to devices and sees it through. TargetsChanged looks for unreadable
 * NTFS volumes, remembers the first as FTarget and shows or hides the strip. Restart starts the
 * new program and keeps the reading end of its output in FOutput, which is also the mark that a
 * restart is waiting. ReadOutput then collects what arrives until the new window reports itself or
 * the output ends, and EndWaiting puts everything back so that another restart can be tried.
 */
#include "gui/elevation_panel.h"

#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStyle>
#include <algorithm>
#include <cerrno>

#include "app/elevated_start.h"
#include "app/elevation.h"
#include "engine/diagnostic_log.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"

namespace plenova {

// Asks the system for the permission without opening the device. The list's order is kept, and
// TargetsChanged relies on it when it takes the first.
std::vector<std::string> UnreadableVolumes(const std::vector<TTargetEntry>& entries) {
    std::vector<std::string> volumes;
    for (const TTargetEntry& entry : entries)
        if (entry.kind == DT_NTFSDRIVE && !entry.path.empty() &&
            ::access(entry.path.c_str(), R_OK) != 0)
            volumes.push_back(entry.path);
    return volumes;
}

TElevationPanel::TElevationPanel(QWidget* window, const TCommandLine& commandLine)
    : QObject(window),
      FWindow(window),
      FOptions(commandLine.OptionArguments()),
      // Root reads every device; so does a process given access to them.
      FDeviceAccess(::geteuid() == 0 || commandLine.Flag("runningas")),
      FPanel(new QFrame(window)),
      FText(new QLabel(
          Tr("Plenova needs read access to disk devices to scan NTFS volumes at full speed."),
          FPanel)),
      FButton(new QPushButton(Tr("Restart as Administrator"), FPanel)),
      FDontShow(new QCheckBox(Tr("Don't show this again"), FPanel)),
      FRestart(new QAction(Tr("Restart as Administrator"), this)),
      FAlways(new QAction(Tr("Always Run as Administrator"), this)) {
    FPanel->setObjectName(QStringLiteral("panWarning"));
    FPanel->setFrameShape(QFrame::StyledPanel);
    FPanel->setAutoFillBackground(true);
    FPanel->setBackgroundRole(QPalette::AlternateBase);
    auto* icon = new QLabel(FPanel);
    icon->setObjectName(QStringLiteral("imgWarning"));
    icon->setPixmap(FPanel->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    FText->setObjectName(QStringLiteral("lblWarning"));
    FText->setWordWrap(true);
    FButton->setObjectName(QStringLiteral("btnRestartAsAdmin"));
    FDontShow->setObjectName(QStringLiteral("cbDontShowWarning"));
    auto* layout = new QHBoxLayout(FPanel);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(icon);
    layout->addWidget(FText, 1);
    // Takes the room the text leaves when it is hidden: the button keeps its
    // own size at the right.
    layout->addStretch(0);
    layout->addWidget(FDontShow);
    layout->addWidget(FButton);
    FPanel->hide();
    FRestart->setObjectName(QStringLiteral("actRestartAsAdmin"));
    FAlways->setObjectName(QStringLiteral("actRunAsAdmin"));
    FAlways->setCheckable(true);
    // The button goes through the action, so the strip and the menu share one path to Restart.
    connect(FButton, &QPushButton::clicked, FRestart, &QAction::trigger);
    connect(FRestart, &QAction::triggered, this, [this] { Restart(FTarget); });
    connect(FDontShow, &QCheckBox::toggled, this, [this] {
        ShowWarningParts();
        emit OptionToggled();
    });
    // On while this process cannot read devices: the restart at once.
    connect(FAlways, &QAction::triggered, this, [this](bool on) {
        emit OptionToggled();
        if (on && !FDeviceAccess) Restart(FTarget);
    });
    FRestart->setEnabled(CanRelaunchElevated());
}

TElevationPanel::~TElevationPanel() {
    // Closes the pipe if a restart is still waiting. FRestart, which EndWaiting touches, still
    // exists: child objects are deleted later, by QObject's own destructor.
    EndWaiting();
}

QWidget* TElevationPanel::Widget() const {
    return FPanel;
}

void TElevationPanel::ApplyState(const TWindowState& state) {
    // FAlways is connected by triggered, which setChecked does not emit, so loading a stored "on"
    // does not start a restart.
    FAlways->setChecked(state.stored.runAsAdmin);
    // The check box is connected by toggled, which setChecked does emit: unblocked, loading the
    // settings would announce a change by the user. ShowWarningParts is therefore called by hand
    // below.
    const bool blocked = FDontShow->blockSignals(true);
    FDontShow->setChecked(state.stored.dontShowWarning);
    FDontShow->blockSignals(blocked);
    ShowWarningParts();
}

void TElevationPanel::SaveState(TWindowState& state) const {
    state.stored.runAsAdmin = FAlways->isChecked();
    state.stored.dontShowWarning = FDontShow->isChecked();
}

// "Don't show this again" leaves only the button.
void TElevationPanel::ShowWarningParts() {
    const bool shown = !FDontShow->isChecked();
    FText->setVisible(shown);
    FDontShow->setVisible(shown);
    // No member holds the icon, so it is found by the object name the constructor gave it; the two
    // strings must stay the same.
    if (QWidget* icon = FPanel->findChild<QWidget*>(QStringLiteral("imgWarning")))
        icon->setVisible(shown);
}

void TElevationPanel::TargetsChanged(const std::vector<TTargetEntry>& entries) {
    const std::vector<std::string> unreadable = UnreadableVolumes(entries);
    FTarget = unreadable.empty() ? std::string() : unreadable.front();
    // The strip stays hidden where a restart would gain nothing or could not be made.
    FPanel->setVisible(!unreadable.empty() && !FDeviceAccess && CanRelaunchElevated());
}

void TElevationPanel::Restart(const std::string& target) {
    // A second start would overwrite FOutput, and the first pipe could no longer be closed.
    if (Waiting()) return;
    std::vector<std::string> arguments;
    if (!target.empty()) arguments.push_back(target);
    // Targets are not kept (the relaunch adds its marker itself).
    arguments.insert(arguments.end(), FOptions.begin(), FOptions.end());
    WriteLogLine("Restarting through pkexec");
    std::string failure;
    FOutput = StartWithOutputPipe(WindowRelaunchCommand(SelfExecutable(), arguments), failure);
    if (FOutput < 0) {
        MessageDlg(FWindow,
                   Tr("Plenova could not be restarted as Administrator:") + u' ' +
                       QString::fromStdString(failure),
                   TMsgDlgType::Error);
        return;
    }
    FRestart->setEnabled(false);
    // The notifier leaves the waiting to the event loop, so this window stays usable while the
    // password is asked for.
    FNotifier = new QSocketNotifier(FOutput, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TElevationPanel::ReadOutput);
}

// The new window's line, or the end of its output: declined or failed.
void TElevationPanel::ReadOutput() {
    char buffer[512];
    const ssize_t got = ::read(FOutput, buffer, sizeof buffer);
    // An interrupted read took nothing; the pipe is still readable, so the notifier fires again.
    if (got < 0 && errno == EINTR) return;
    if (got > 0) {
        // A pipe may deliver the line in pieces: if the first read brings only half of it, the
        // text is kept and the next call adds the rest.
        FReceived.append(buffer, static_cast<size_t>(got));
        if (!SaysWindowUp(FReceived)) return;
        WriteLogLine("The new window is up: this one closes");
        EndWaiting();
        emit Relaunched();
        return;
    }
    // Must come before the message box, which runs an event loop of its own: a pipe at its end
    // stays readable, so a notifier still alive would call this method again and again.
    EndWaiting();
    WriteLogLine("The restart as Administrator did not come up");
    MessageDlg(FWindow,
               Tr("Plenova was not restarted as Administrator: the password was not given, or "
                  "the new window could not start. This window stays open."),
               TMsgDlgType::Warning);
}

// Can be called with nothing waiting, as the destructor may do: the notifier is then null and the
// descriptor -1, and both steps do nothing.
void TElevationPanel::EndWaiting() {
    delete FNotifier;
    FNotifier = nullptr;
    if (FOutput >= 0) ::close(FOutput);
    FOutput = -1;
    // Text left from this attempt must not make the next one look as if its window were up.
    FReceived.clear();
    FRestart->setEnabled(CanRelaunchElevated());
}

}  // namespace plenova
