/*
 * Turns the scan result on display into a file or clipboard text. Both commands choose their
 * source the same way: the File View's list when it is shown, otherwise the folder tree. Export
 * asks for its options on the GUI thread, builds the tree, switches the document to Exporting and
 * hands the writing to FJob, whose Finished signal leads to OnFinished. That puts the mode back to
 * Idle, so the tree and list pointers given to the job must stay valid until then. The outline is
 * made and copied at once, without a job.
 */
#include "gui/export_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <ctime>
#include <filesystem>

#include "engine/diagnostic_log.h"
#include "gui/export_dialog.h"
#include "gui/file_dialogs.h"
#include "gui/file_types_panel.h"
#include "gui/file_view_panel.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"
#include "resultfile/clipboard_outline.h"
#include "resultfile/export_by_name.h"
#include "views/selection.h"

#ifndef PLENOVA_VERSION
// Lets the code compile when the build defines no version; exported files are then given "0" as
// the program's version.
#define PLENOVA_VERSION "0"
#endif

namespace plenova {

TExportCommands::TExportCommands(TResultDocument& document, const TWindowActions& actions,
                                 TConfiguration& config, const TCommandLine& commandLine,
                                 const TSizeFormat& format, const TFileViewPanel& fileView,
                                 QWidget& window)
    : QObject(&window),
      FDocument(document),
      FActions(actions),
      FConfig(config),
      FCommandLine(commandLine),
      FFormat(format),
      FFileView(fileView),
      FWindow(window) {
    connect(FActions.exportResult, &QAction::triggered, this, Guarded([this] { Export(); }));
    connect(FActions.exportVisible, &QAction::triggered, this, Guarded([this] { CopyOutline(); }));
    connect(&FJob, &TBackgroundJob::Finished, this,
            Guarded([this](const QString& error) { OnFinished(error); }));
}

// The name carries a time stamp and the extension of the last export, ".csv" before there was one.
// Without a configured folder the bare name is returned, and Export later makes it absolute
// against the working directory.
QString TExportCommands::ProposedName() const {
    const QString extension =
        QString::fromStdString(FConfig.Ini().ReadString(kMainSection, "export_extension", ".csv"));
    const QString name = QStringLiteral("Plenova_") + ExportTimeStamp() + extension;
    const QString folder = ExportFolder(FConfig);
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

void TExportCommands::Export() {
    TFolderTree* tree = FDocument.Tree();
    if (!tree || !FActions.exportResult->isEnabled() || !FDocument.Idle()) return;
    // A null list means that the tree is exported. The same test picks the nodes, the dialog's
    // view and the job's view, so they cannot disagree.
    const TFileList* files = FFileView.ShownList();
    const TNodeTree& nodes = files ? files->Nodes() : tree->Nodes();
    const auto& sources = files ? files->Sources() : tree->Sources();
    QStringList selected;
    for (const TSelectionItem& item : CollectSelection(nodes, sources, {.SkipNested = true}))
        selected << ToQString(item.Path);

    TfrmExportOptions dialog(FConfig, FCommandLine, &FWindow);
    dialog.Prepare(ProposedName(), !files, selected);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString file = QFileInfo(dialog.FileName()).absoluteFilePath();
    const QFileInfo chosen(file);
    // suffix() takes what follows the last dot: "report.tsv" is stored as ".tsv", with the dot
    // that ProposedName needs to append it directly.
    const QString suffix = chosen.suffix();
    FConfig.Ini().Write(kMainSection, "export_extension",
                        suffix.isEmpty() ? std::string() : "." + suffix.toStdString());
    FConfig.Ini().Write(kMainSection, "export_folder", chosen.absolutePath().toStdString());
    // Asked after the extension and folder are stored, so a refusal here still keeps them for the
    // next proposal.
    if (!MayOverwrite(&FWindow, file)) return;
    // The error_code overload keeps a folder that cannot be created from throwing here.
    std::error_code missing;
    std::filesystem::create_directories(chosen.absolutePath().toStdString(), missing);

    TExportContext context;
    context.settings = dialog.Settings();
    context.selectedOnly = dialog.SelectedOnly();
    context.TreeDecimals = FFormat.TreeDecimals;
    context.translate = [](const QString& text) { return TrText(text); };
    LocaleDateSeparators(QLocale::system(), context.dateSeparator, context.timeSeparator);
    const TScanResult* result = FDocument.Result();
    // The context is copied into the job, but this function holds the bare result pointer, so the
    // result has to outlive the writing.
    context.capacity = [result](const TViewSource& source) {
        return result->Session->CapacityOf(source);
    };
    WriteLogLine("Export " + file.toStdString());
    // The job reads the tree while the window paints it: every node it
    // reads is built now, and nothing may change the views until it ends.
    tree->BuildAll();
    FDocument.SetMode(TWindowMode::Exporting);
    const TExportView view = files ? TExportView::FileList : TExportView::Tree;
    FJob.Start([file, view, tree, files, context] {
        // ExportByName takes a list by reference even for a tree export; the empty static one
        // stands in and stays alive as long as the worker may read it.
        static const TFileList kNoFiles;
        ExportByName(file.toStdU16String(), view, *tree, files ? *files : kNoFiles, context,
                     {PLENOVA_VERSION, std::time(nullptr)});
    });
}

void TExportCommands::OnFinished(const QString& error) {
    // The mode goes back first, since the message box below holds this method until it is closed.
    // Written follows the box, and is emitted after a failure too.
    FDocument.SetMode(TWindowMode::Idle);
    if (!error.isEmpty()) {
        WriteLogLine("Export failed: " + error.toStdString());
        MessageDlg(&FWindow, error, TMsgDlgType::Error);
    } else if (!FQuiet) {
        MessageDlg(&FWindow, Tr("Export complete."), TMsgDlgType::Information);
    }
    emit Written();
}

void TExportCommands::CopyOutline() {
    TFolderTree* tree = FDocument.Tree();
    // Follows the enabled state of exportResult, although exportVisible triggers it: both commands
    // need the same kind of result.
    if (!tree || !FActions.exportResult->isEnabled()) return;
    tree->BuildExpanded();
    const TFileList* files = FFileView.ShownList();
    const QString text =
        files ? OutlineText(files->Nodes(), files->Sources(), TOutlineView::FileList, FFormat)
              : OutlineText(tree->Nodes(), tree->Sources(), TOutlineView::Tree, FFormat);
    QApplication::clipboard()->setText(text);
}

}  // namespace plenova
