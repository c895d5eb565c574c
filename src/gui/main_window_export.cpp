// Exports from the window: the folder tree or the file list as a CSV/TSV
// result file (written off the GUI thread while the views stand still),
// the file types as CSV, and the visible outline to the clipboard.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTabWidget>
#include <ctime>
#include <filesystem>

#include "engine/diagnostic_log.h"
#include "gui/export_dialog.h"
#include "gui/file_dialogs.h"
#include "gui/file_list_model.h"
#include "gui/file_type_model.h"
#include "gui/gui_text.h"
#include "gui/main_window.h"
#include "gui/message_dialog.h"
#include "resultfile/clipboard_outline.h"
#include "resultfile/export_by_name.h"
#include "resultfile/file_type_export.h"
#include "views/selection.h"

namespace plenova {

namespace {

QString TimeStamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}
}  // namespace

QString TfrmPlenovaMain::ExportFolder() const {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString folder = QString::fromStdString(
        FConfig.Ini().ReadString(kMainSection, "export_folder", documents.toStdString()));
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

QString TfrmPlenovaMain::ProposedExportName() const {
    const QString extension =
        QString::fromStdString(FConfig.Ini().ReadString(kMainSection, "export_extension", ".csv"));
    const QString name = QStringLiteral("Plenova_") + TimeStamp() + extension;
    const QString folder = ExportFolder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

// The view the active page shows, when it has rows to export.
bool TfrmPlenovaMain::ExportingFileList() const {
    return FileViewActive() && FFileModel->List() && !FFileJob.Running();
}

void TfrmPlenovaMain::actExportExecute() {
    TFolderTree* tree = Tree();
    if (!tree || !Action("actExport")->isEnabled() || FBusy != TBusy::None || FScanInProgress)
        return;
    const bool fileList = ExportingFileList();
    const TNodeTree& nodes = fileList ? FFileList.Nodes() : tree->Nodes();
    const auto& sources = fileList ? FFileList.Sources() : tree->Sources();
    QStringList selected;
    for (const TSelectionItem& item : CollectSelection(nodes, sources, {.SkipNested = true}))
        selected << ToQString(item.Path);

    TfrmExportOptions dialog(FConfig, FStart.commandLine, this);
    dialog.Prepare(ProposedExportName(), !fileList, selected);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString file = QFileInfo(dialog.FileName()).absoluteFilePath();
    const QFileInfo chosen(file);
    const QString suffix = chosen.suffix();
    FConfig.Ini().Write(kMainSection, "export_extension",
                        suffix.isEmpty() ? std::string() : "." + suffix.toStdString());
    FConfig.Ini().Write(kMainSection, "export_folder", chosen.absolutePath().toStdString());
    if (!MayOverwrite(this, file)) return;
    std::error_code missing;
    std::filesystem::create_directories(chosen.absolutePath().toStdString(), missing);

    TExportContext context;
    context.settings = dialog.Settings();
    context.selectedOnly = dialog.SelectedOnly();
    context.TreeDecimals = FFormat.TreeDecimals;
    context.translate = [](const QString& text) { return TrText(text); };
    LocaleDateSeparators(QLocale::system(), context.dateSeparator, context.timeSeparator);
    const TScanResult* result = FResult.get();
    context.capacity = [result](const TViewSource& source) {
        return result->Session->CapacityOf(source);
    };
    WriteLogLine("Export " + file.toStdString());
    // The job reads the tree while the window paints it: every node it
    // reads is built now, and nothing may change the views until it ends.
    tree->BuildAll();
    SetBusy(TBusy::Exporting, Tr("Exporting..."));
    const TExportView view = fileList ? TExportView::FileList : TExportView::Tree;
    FExportJob.Start([this, file, view, tree, context] {
        static const TFileList kNoFiles;
        ExportByName(file.toStdU16String(), view, *tree,
                     view == TExportView::FileList ? FFileList : kNoFiles, context,
                     {PLENOVA_VERSION, std::time(nullptr)});
    });
}

void TfrmPlenovaMain::OnExportFinished(const QString& error) {
    SetBusy(TBusy::None);
    if (!error.isEmpty()) {
        WriteLogLine("Export failed: " + error.toStdString());
        MessageDlg(this, error, TMsgDlgType::Error);
    } else if (!FCloseWhenWritten) {
        MessageDlg(this, Tr("Export complete."), TMsgDlgType::Information);
    }
    if (FCloseWhenWritten) close();
}

// While a worker reads the tree (an export, a treemap drawing) the views
// hold still: the pages, the filter panel and the top panel are disabled
// and the status says what runs; afterwards the status comes back.
void TfrmPlenovaMain::SetBusy(TBusy busy, const QString& status) {
    const bool working = busy != TBusy::None;
    if (working == (FBusy != TBusy::None)) {
        FBusy = busy;
        return;
    }
    FBusy = busy;
    if (working)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    for (QWidget* widget : {static_cast<QWidget*>(PageControl1), panFilter, panTop})
        widget->setEnabled(!working);
    if (working) {
        FStatusBeforeBusy = lblStatus->text();
        lblStatus->setText(status);
    } else {
        lblStatus->setText(FStatusBeforeBusy);
    }
    UpdateTreeActions();
    UpdateZoomButtons();
    if (!working && FFileReloadDeferred) {
        FFileReloadDeferred = false;
        RequestFileListLoad(0);
    }
}

void TfrmPlenovaMain::actExportFileTypesExecute() {
    if (!FResult || !Action("actExportFileTypes")->isEnabled() || FBusy != TBusy::None) return;
    // The dialog can only open a folder that exists.
    QString folder = ExportFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    const QString proposed =
        QDir(folder).filePath(QStringLiteral("Plenova_FT_") + TimeStamp() + QStringLiteral(".csv"));
    const QString file = ChooseFileToSave(this, Tr("Export File Types to CSV file..."),
                                          QStringLiteral(".csv (*.csv)"), proposed);
    if (file.isEmpty() || !MayOverwrite(this, file)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ExportFileTypes(file.toStdU16String(), FTypeModel->View(), FIcons.Associations(),
                        [](const QString& text) { return TrText(text); });
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        WriteLogLine(std::string("Export of the file types failed: ") + e.what());
        MessageDlg(this, QString::fromLocal8Bit(e.what()), TMsgDlgType::Error);
        return;
    }
    QApplication::restoreOverrideCursor();
    // The lookups of the export also name the types in the list.
    RefreshViews();
    MessageDlg(this, Tr("Export complete."), TMsgDlgType::Information);
}

void TfrmPlenovaMain::actExportVisibleExecute() {
    TFolderTree* tree = Tree();
    if (!tree || !Action("actExport")->isEnabled()) return;
    tree->BuildExpanded();
    const QString text =
        ExportingFileList()
            ? OutlineText(FFileList.Nodes(), FFileList.Sources(), TOutlineView::FileList, FFormat)
            : OutlineText(tree->Nodes(), tree->Sources(), TOutlineView::Tree, FFormat);
    QApplication::clipboard()->setText(text);
}

}  // namespace plenova
