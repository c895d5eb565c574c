// The option "File manager menus" (actWindowsContextMenu): while on, the
// desktop offers Plenova in the folder menus of its file managers and opens
// MFT dumps with it. Toggling registers or removes at once, on a thread of
// its own, reports a failure, then has the settings saved; at the first
// show the registration is brought in line with the option (on: written
// again, following a moved program; off: only entries that start this very
// program are removed, so another copy's registration stays).
#pragma once

#include <QObject>

#include "gui/background_job.h"
#include "shell/desktop_registration.h"

class QAction;
class QWidget;

namespace plenova {

class TFileManagerMenusOption : public QObject {
    Q_OBJECT
  public:
    TFileManagerMenusOption(QWidget& window, bool checked);

    QAction* Action() const { return FAction; }
    bool Checked() const;
    void ApplyAtFirstShow();

  signals:
    // After a toggle has been applied (or failed): the settings are saved.
    void Toggled();

  private:
    void Apply(TRegistrationChange change, bool interactive);
    void Applied(const QString& error);

    QWidget& FWindow;
    QAction* FAction = nullptr;
    TBackgroundJob FJob;
    bool FInteractive = false;
    bool FAppliedChecked = false;  // the state the running or last change applied
};

}  // namespace plenova
