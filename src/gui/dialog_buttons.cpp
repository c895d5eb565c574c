/*
 * Builds a dialog's accept and Cancel buttons, with Cancel already connected to reject and the
 * accept click left to the caller.
 */
#include "gui/dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "gui/gui_text.h"

namespace plenova {

TDialogButtons NewDialogButtons(QDialog* dialog, const QString& acceptCaption,
                                const char* acceptName) {
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* accept = box->addButton(acceptCaption, QDialogButtonBox::AcceptRole);
    accept->setObjectName(QString::fromLatin1(acceptName));
    accept->setDefault(true);
    QPushButton* cancel = box->addButton(Tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The dialog owns the box, so the caller deletes nothing but still has to lay it out.
    return {box, accept};
}

}  // namespace plenova
