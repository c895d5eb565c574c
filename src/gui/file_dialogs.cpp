#include "gui/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "gui/gui_text.h"

namespace plenova {

namespace {

TDialogAnswer& Answerer() {
    static TDialogAnswer answer;
    return answer;
}

}  // namespace

void SetDialogAnswerer(TDialogAnswer answer) {
    Answerer() = std::move(answer);
}

QString ChooseFolder(QWidget* parent, const QString& start) {
    const QString title = Tr("Select Folder");
    if (Answerer()) return Answerer()(title);
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("dlgSelectFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, Tr("Select"));
    if (!start.isEmpty() && QFileInfo(start).isDir()) dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) {
    if (Answerer()) return Answerer()(title);
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& filter) {
    if (Answerer()) return Answerer()(title);
    return QFileDialog::getSaveFileName(parent, title, {}, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

}  // namespace plenova
