// The button row of the program's dialogs: an accept button (the default)
// and "Cancel", which rejects. What accepting means is the dialog's.
#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace plenova {

struct TDialogButtons {
    QDialogButtonBox* box;
    QPushButton* accept;  // named by the caller; connect its clicked signal
};

// acceptName is the accept button's object name ("btnOK", "btnSave");
// "Cancel" is named "btnCancel".
TDialogButtons NewDialogButtons(QDialog* dialog, const QString& acceptCaption,
                                const char* acceptName);

}  // namespace plenova
