// The update check in the window: the two Options actions, the daily and the
// asked-for check, and the strip at the top of the window that announces a
// newer version. The server comes from the `UpdateServer` setting (empty,
// the default: no check is ever sent). The request runs on a thread of its
// own, started with the first check: setting up the network (its TLS and
// proxy libraries) does not hold up the window.
#pragma once

#include <QObject>
#include <QString>

#include "app/configuration.h"
#include "app/update_check.h"
#include "app/window_state.h"

class QAction;
class QFrame;
class QLabel;
class QThread;
class QWidget;

namespace plenova {

class TUpdatePanel : public QObject {
    Q_OBJECT
  public:
    TUpdatePanel(QWidget* window, TConfiguration& config, TUpdateCheckLimits limits = {});
    // A request still running is given up; its thread ends.
    ~TUpdatePanel() override;

    // panUpdate: hidden until a newer version is announced.
    QWidget* Widget() const;
    QAction* CheckOption() const { return FCheckOption; }  // actCheckForUpdates
    QAction* CheckNow() const { return FCheckNow; }        // actCheckForUpdatesNow
    const QString& InfoUrl() const { return FInfoUrl; }

    void ApplyState(const TWindowState& state);
    void SaveState(TWindowState& state) const;

    // Unless forced: only when the option is on and not yet today. The day
    // is written before the request goes, so a failed check is not repeated
    // that day.
    void CheckForUpdates(bool force, bool interactive);

  signals:
    // The option was toggled: the window saves its settings at once.
    void OptionToggled();
    // A check has ended (announced, nothing found, or failed).
    void CheckEnded();

  private:
    void Answered(const TUpdateCheckResult& result);
    void ViewUpdate();
    void SaveDay(int day);

    QWidget* FWindow;
    TConfiguration& FConfig;
    QThread* FNetwork;     // the check's thread, started with the first check
    TUpdateCheck* FCheck;  // lives in FNetwork
    QFrame* FPanel;
    QLabel* FText;
    QAction* FCheckOption;
    QAction* FCheckNow;
    QString FInfoUrl;
};

}  // namespace plenova
