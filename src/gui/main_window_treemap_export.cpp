// "Save Treemap Image as .png file": the size and options asked for, the
// file chosen and settled (".png"), then a full-quality drawing of what the
// panel shows (the zoom node, or every source) made and written on a worker
// while the window holds the tree still.
#include <QAction>
#include <QFileInfo>

#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "gui/file_dialogs.h"
#include "gui/gui_text.h"
#include "gui/main_window.h"
#include "gui/message_dialog.h"
#include "gui/treemap_export_dialog.h"
#include "gui/treemap_widget.h"

namespace plenova {

void TfrmPlenovaMain::actExportTreemapExecute() {
    TFolderTree* tree = Tree();
    if (!tree || tree->TopLevelNodes().empty() || FScanInProgress || FBusy != TBusy::None) return;
    QAction* freeSpace = Action("actShowFreeSpace");
    TfrmExportTreemap dialog(FConfig, freeSpace->text(), freeSpace->isChecked(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.SaveState();
    const std::optional<int> width = dialog.ImageWidth(), height = dialog.ImageHeight();
    if (!width || !height || *width < 1 || *height < 1) {
        MessageDlg(this,
                   Tr("Error") + QStringLiteral(": ") +
                       Tr("Width and height must be whole numbers of at least 1."),
                   TMsgDlgType::Error);
        return;
    }
    const QString chosen = ChooseFileToSave(this, Tr("Save Treemap Image as .png file"),
                                            QStringLiteral(".png (*.png)"));
    if (chosen.isEmpty()) return;
    // The name written is the name asked about.
    const std::u16string file = PngFileName(chosen.toStdU16String());
    if (!MayOverwrite(this, ToQString(file))) return;

    TTreemapOptions options = TreemapOptions();
    options.Width = *width;
    options.Height = *height;
    options.ShowFreeSpace = dialog.ShowFreeSpace() && FTreemapRoot == kNoNode;
    options.Gray = dialog.Gray();
    TShading shading;
    shading.GradientEnabled = FGradientEnabled;
    // The worker reads a tree built whole here (nothing is sorted, so the
    // view may go on reading it) and colours of its own.
    tree->BuildWhole();
    WriteLogLine("Save treemap image " + Utf16ToBytes(file));
    SetBusy(TBusy::Exporting, Tr("Exporting..."));
    FImageJob.Start([tree, colours = FColours, shading, options, file] {
        WriteTreemapImage(file, *tree, colours, shading, options);
    });
}

void TfrmPlenovaMain::OnTreemapImageSaved(const QString& error) {
    SetBusy(TBusy::None);
    if (!error.isEmpty()) {
        WriteLogLine("Exception Message: " + error.toStdString());
        MessageDlg(this, Tr("Error") + QStringLiteral(": ") + error, TMsgDlgType::Error);
    }
    if (FCloseWhenWritten) return void(close());
    RedrawTreemap(false, true);
}

}  // namespace plenova
