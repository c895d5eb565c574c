/*
 * Runs the export in two halves around a background job. Export asks for size and file on the
 * window's thread, and a refusal on the way returns before the window's mode changes. Once the
 * mode is Exporting, FJob draws and writes, and its Finished signal leads to OnWritten, which sets
 * the mode back to Idle, reports the outcome and redraws the panel if it is visible.
 */
#include "gui/treemap_image_export.h"

#include <QAction>

#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "gui/file_dialogs.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"
#include "gui/treemap_export_dialog.h"
#include "gui/treemap_panel.h"

namespace plenova {

TTreemapImageExport::TTreemapImageExport(TResultDocument& document, const TWindowActions& actions,
                                         TConfiguration& config, const TTreemapColours& colours,
                                         TTreemapPanel& panel)
    : QObject(&panel),
      FDocument(document),
      FActions(actions),
      FConfig(config),
      FColours(colours),
      FPanel(panel) {
    connect(actions.exportTreemap, &QAction::triggered, this, Guarded([this] { Export(); }));
    connect(&FJob, &TBackgroundJob::Finished, this,
            Guarded([this](const QString& error) { OnWritten(error); }));
}

void TTreemapImageExport::Export() {
    TFolderTree* tree = FDocument.Tree();
    if (!FDocument.Loaded()) return;
    QWidget* window = FPanel.window();
    QAction* freeSpace = FActions.showFreeSpace;
    TfrmExportTreemap dialog(FConfig, freeSpace->text(), freeSpace->isChecked(), window);
    if (dialog.exec() != QDialog::Accepted) return;
    // Saved before the size is checked, so a rejected entry is there again when the dialog is next
    // opened.
    dialog.SaveState();
    const std::optional<int> width = dialog.ImageWidth(), height = dialog.ImageHeight();
    if (!width || !height || *width < 1 || *height < 1) {
        MessageDlg(window,
                   Tr("Error") + QStringLiteral(": ") +
                       Tr("Width and height must be whole numbers of at least 1."),
                   TMsgDlgType::Error);
        return;
    }
    const QString chosen = ChooseFileToSave(window, Tr("Save Treemap Image as .png file"),
                                            QStringLiteral(".png (*.png)"));
    if (chosen.isEmpty()) return;
    // The name written is the name asked about.
    const std::u16string file = PngFileName(chosen.toStdU16String());
    if (!MayOverwrite(window, ToQString(file))) return;

    // The panel's own options are the base, so names, zoom and size format match the screen; the
    // four below are then replaced.
    TTreemapOptions options = FPanel.DrawingOptions();
    options.Width = *width;
    options.Height = *height;
    options.ShowFreeSpace = dialog.ShowFreeSpace() && !FPanel.Zoomed();
    options.Gray = dialog.Gray();
    // The worker reads the records and colours of its own; the view goes
    // on reading the tree.
    WriteLogLine("Save treemap image " + Utf16ToBytes(file));
    FDocument.SetMode(TWindowMode::Exporting);
    // OnWritten receives only the error, so the name for its notice is kept here.
    FFile = ToQString(file);
    FJob.Start([input = TreemapInputOf(*tree), colours = FColours, shading = FPanel.Shading(),
                options, file] { WriteTreemapImage(file, input, colours, shading, options); });
}

void TTreemapImageExport::OnWritten(const QString& error) {
    // Comes first and on failure too, or the window would stay in Exporting mode.
    FDocument.SetMode(TWindowMode::Idle);
    if (!error.isEmpty()) {
        WriteLogLine("Exception Message: " + error.toStdString());
        MessageDlg(FPanel.window(), Tr("Error") + QStringLiteral(": ") + error, TMsgDlgType::Error);
    } else {
        emit Notice(Tr("Treemap image saved: %1").arg(FFile));
    }
    emit Written();
    // The second argument forces the drawing: at an unchanged size Redraw would otherwise keep the
    // one it has.
    if (FPanel.isVisible()) FPanel.Redraw(false, true);
}

}  // namespace plenova
