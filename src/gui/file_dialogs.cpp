/*
 * Asks for folders and files through QFileDialog, or through a function installed in its place.
 * Each chooser first looks at that shared answerer and, when one is set, returns its reply to the
 * dialog's title without showing anything or checking the reply. Otherwise the dialog runs
 * modally, and an empty string means that nothing was chosen.
 */
#include "gui/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include "gui/gui_text.h"

namespace plenova {

namespace {

// A static inside a function is created on first use, so an answerer can be installed without
// depending on the order in which global objects are initialised.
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
    // A start that is empty, gone or not a folder is skipped, and the dialog opens where Qt
    // chooses.
    if (!start.isEmpty() && QFileInfo(start).isDir()) dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) {
    if (Answerer()) return Answerer()(title);
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& filter,
                         const QString& proposed, int filterIndex) {
    if (Answerer()) return Answerer()(title);
    QFileDialog dialog(parent, title, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own question is switched off because the caller asks, as the export does with
    // MayOverwrite; otherwise the user would be asked twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = filter.split(QStringLiteral(";;"));
    // An index out of range keeps the dialog's initial filter. The text must equal one of the
    // filters, hence the split at the same ";;".
    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters[filterIndex]);
    // The default suffix follows the filter chosen: "(*.tsv)" gives "tsv".
    auto useSuffixOf = [&dialog](const QString& chosen) {
        // In ".tsv (*.tsv)" the star is at 6 and the bracket at 11, so mid(8, 3) gives "tsv". With
        // several patterns the space ends the first one. A filter like "(*)" has no "*." and
        // clears the suffix.
        const qsizetype star = chosen.indexOf(QStringLiteral("*."));
        const qsizetype end = chosen.indexOf(QRegularExpression(QStringLiteral("[ )]")), star);
        dialog.setDefaultSuffix(star < 0 || end < 0 ? QString()
                                                    : chosen.mid(star + 2, end - star - 2));
    };
    // filterSelected reports later changes, so the initial filter needs this call of its own.
    useSuffixOf(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useSuffixOf);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// The result files a scan can read: CSV/TSV and the JSON exports of ncdu and
// gdu; "All Files" for such an export saved without an extension, which is
// recognised by its content.
QString ResultFileFilter() {
    // Both spellings are listed for dialogs that match patterns by case.
    const QString csv = QStringLiteral("*.csv *.CSV"), tsv = QStringLiteral("*.tsv *.TSV");
    const QString json = QStringLiteral("*.json *.JSON *.json.gz *.JSON.GZ");
    return Tr("All result files (CSV, TSV, ncdu/gdu JSON)") +
           QStringLiteral(" (%1 %2 %3);;CSV (%1);;TSV (%2);;").arg(csv, tsv, json) +
           Tr("ncdu/gdu JSON") + QStringLiteral(" (%1);;").arg(json) + Tr("All Files") +
           QStringLiteral(" (*)");
}

}  // namespace plenova
