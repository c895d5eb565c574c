// Access to disk devices from the window: the warning strip at the top when
// an NTFS volume of the target list cannot be read ("Restart as
// Administrator", "Don't show this again"), the File menu's "Restart as
// Administrator" and the Options menu's "Always Run as Administrator". The
// restart goes through pkexec; this window closes only once the new one
// says it is up, so a declined password prompt leaves it open and says so.
#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/target_discovery.h"
#include "app/window_state.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSocketNotifier;
class QWidget;

namespace plenova {

class TElevationPanel : public QObject {
    Q_OBJECT
  public:
    // The options the window was started with are kept on a restart; its
    // targets are not.
    TElevationPanel(QWidget* window, const TCommandLine& commandLine);
    ~TElevationPanel() override;

    QWidget* Widget() const;                             // panWarning
    QAction* RestartAction() const { return FRestart; }  // actRestartAsAdmin
    QAction* AlwaysAction() const { return FAlways; }    // actRunAsAdmin

    void ApplyState(const TWindowState& state);
    void SaveState(TWindowState& state) const;

    // The target list changed: the strip shows while one of its NTFS
    // volumes cannot be read by this process.
    void TargetsChanged(const std::vector<TTargetEntry>& entries);
    // Starts the program again with access to devices on target (and the
    // window's options); nothing when a restart is already waiting.
    void Restart(const std::string& target);
    bool Waiting() const { return FOutput >= 0; }

  signals:
    // The new window is up: this one closes.
    void Relaunched();
    // The option was toggled: the window saves its settings at once.
    void OptionToggled();

  private:
    void ShowWarningParts();
    void ReadOutput();
    void EndWaiting();

    QWidget* FWindow;
    const std::vector<std::string> FOptions;
    const bool FDeviceAccess;  // this process reads devices already
    QFrame* FPanel;
    QLabel* FText;
    QPushButton* FButton;
    QCheckBox* FDontShow;
    QAction* FRestart;
    QAction* FAlways;
    std::string FTarget;  // what a restart from the strip or the menu scans
    int FOutput = -1;     // the relaunched program's standard output
    QSocketNotifier* FNotifier = nullptr;
    std::string FReceived;
};

// The NTFS volumes of the list this process cannot open for reading.
std::vector<std::string> UnreadableVolumes(const std::vector<TTargetEntry>& entries);

}  // namespace plenova
