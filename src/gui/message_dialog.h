// The window's one message box: the application's title, the icon of the
// message's kind, and the answer as the button pressed.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace plenova {

enum class TMsgDlgType { Warning, Error, Information, Confirmation };

// buttons: QMessageBox::Ok, Ok | Cancel, Yes | No, Yes | No | Cancel,
// Retry | Cancel. Returns the button pressed (Cancel or No for a closed box).
// A question whose Yes destroys something passes No as the default.
QMessageBox::StandardButton MessageDlg(
    QWidget* parent, const QString& text, TMsgDlgType type,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Shown instead of a box in unattended runs (tests, screenshots): every
// message goes to the diagnostic log and answer() decides. Empty restores
// the boxes.
using TMessageAnswer = std::function<QMessageBox::StandardButton(const QString& text)>;
void SetMessageAnswerer(TMessageAnswer answer);

// True when file does not exist yet, or the user answers Yes to "File
// already exists - overwrite?".
bool MayOverwrite(QWidget* parent, const QString& file);

}  // namespace plenova
