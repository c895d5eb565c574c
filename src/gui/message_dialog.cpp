/*
 * Asks the user a question or answers it through a replaceable function, so callers need not know
 * whether a box was shown. MessageDlg logs the text first, then prefers the function set by
 * SetMessageAnswerer. MayOverwrite builds on it, so its question can be answered the same way.
 */
#include "gui/message_dialog.h"

#include <QFileInfo>

#include "engine/diagnostic_log.h"
#include "gui/gui_text.h"

namespace plenova {

namespace {

// Created on first use and empty until set, which means real boxes.
TMessageAnswer& Answerer() {
    static TMessageAnswer answer;
    return answer;
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::Warning:
            return QMessageBox::Warning;
        case TMsgDlgType::Error:
            return QMessageBox::Critical;
        case TMsgDlgType::Information:
            return QMessageBox::Information;
        case TMsgDlgType::Confirmation:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// What closing the box without a button means for its button set.
QMessageBox::StandardButton Declined(QMessageBox::StandardButtons buttons) {
    // Cancel goes before No, so closing a Yes, No and Cancel box gives Cancel; a set with neither
    // gives Ok.
    if (buttons & QMessageBox::Cancel) return QMessageBox::Cancel;
    if (buttons & QMessageBox::No) return QMessageBox::No;
    return QMessageBox::Ok;
}

}  // namespace

void SetMessageAnswerer(TMessageAnswer answer) {
    Answerer() = std::move(answer);
}

QMessageBox::StandardButton MessageDlg(QWidget* parent, const QString& text, TMsgDlgType type,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton) {
    WriteLogLine("Message: " + text.toStdString());
    if (Answerer()) return Answerer()(text);
    QMessageBox box(IconOf(type), AppTitle(), text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.setAccessibleName(AppTitle());
    box.setAccessibleDescription(text);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    const int answer = box.exec();
    // Zero is no button's value, so it is translated into the refusal that suits the set.
    return answer == 0 ? Declined(buttons) : static_cast<QMessageBox::StandardButton>(answer);
}

bool MayOverwrite(QWidget* parent, const QString& file) {
    // The test for the file comes first, so a new file raises no question.
    return !QFileInfo::exists(file) ||
           MessageDlg(parent, Tr("File already exists - overwrite?"), TMsgDlgType::Warning,
                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace plenova
