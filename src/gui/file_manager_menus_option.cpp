/*
 * Keeps the desktop registration in step with a checkable action. A toggle or the first show calls
 * Apply, which starts a background job; Applied runs when it ends, reports a failure and starts
 * another job if the action no longer matches. At most one job runs at a time.
 */
#include "gui/file_manager_menus_option.h"

#include <QAction>
#include <QWidget>
#include <stdexcept>

#include "engine/diagnostic_log.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"

namespace plenova {

TFileManagerMenusOption::TFileManagerMenusOption(QWidget& window, bool checked)
    : QObject(&window), FWindow(window), FAppliedChecked(checked) {
    FAction = new QAction(Tr("File manager menus"), &window);
    FAction->setObjectName(QStringLiteral("actWindowsContextMenu"));
    FAction->setCheckable(true);
    // Set before toggled is connected, so that the initial state does not start a registration.
    FAction->setChecked(checked);
    connect(FAction, &QAction::toggled, this, [this](bool on) {
        Apply(on ? TRegistrationChange::Register : TRegistrationChange::Remove, true);
    });
    connect(&FJob, &TBackgroundJob::Finished, this, &TFileManagerMenusOption::Applied);
}

bool TFileManagerMenusOption::Checked() const {
    return FAction->isChecked();
}

void TFileManagerMenusOption::ApplyAtFirstShow() {
    Apply(Checked() ? TRegistrationChange::Register : TRegistrationChange::RemoveOwnEntries, false);
}

void TFileManagerMenusOption::Apply(TRegistrationChange change, bool interactive) {
    // A toggle while a change runs is applied when that one has ended.
    if (FJob.Running()) {
        // The requested change itself is not stored, only whether a user asked; Applied reads the
        // wanted state from the action.
        FInteractive = FInteractive || interactive;
        return;
    }
    FInteractive = interactive;
    FAppliedChecked = change == TRegistrationChange::Register;
    FJob.Start([change] {
        const std::string failure =
            UpdateFileManagerMenusOfDesktopUser(change, RegistrationPlacesOfThisProcess());
        if (!failure.empty()) throw std::runtime_error(failure);
    });
}

void TFileManagerMenusOption::Applied(const QString& error) {
    const bool interactive = FInteractive;
    if (!error.isEmpty()) {
        const QString text =
            Tr("Failed to update the file manager menus") + QStringLiteral(": ") + error;
        WriteLogLine(text.toStdString());
        if (interactive) MessageDlg(&FWindow, text, TMsgDlgType::Error);
    }
    // Switched on and off again during one job, FAppliedChecked is true and Checked() false, so a
    // Remove follows and Toggled waits for its end. Off and on again matches, and nothing more
    // runs.
    if (FAppliedChecked != Checked()) {
        Apply(Checked() ? TRegistrationChange::Register : TRegistrationChange::Remove, true);
        return;
    }
    if (interactive) emit Toggled();
}

}  // namespace plenova
