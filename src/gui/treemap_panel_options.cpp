// The treemap panel's options: its settings, the colours dialog and "Save
// Treemap Image as .png file" (the size and options asked for, the file
// chosen and settled as ".png", then a full-quality drawing of what the
// panel shows, made and written on a worker while the window holds still).
#include <QAction>
#include <QSignalBlocker>

#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "gui/colours_dialog.h"
#include "gui/file_dialogs.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"
#include "gui/theme.h"
#include "gui/treemap_export_dialog.h"
#include "gui/treemap_panel.h"
#include "gui/treemap_widget.h"

namespace plenova {

void TTreemapPanel::ApplyState(const TWindowState& state) {
    const TStoredProperties& stored = state.stored;
    const std::pair<QAction*, bool> options[] = {
        {FActions.showAllocatedSize, stored.showAllocatedSize},
        {FActions.showFreeSpace, stored.showFreeSpace},
        {FActions.showTreemapFilenames, stored.showTreemapFilenames},
        {FActions.showTreemap, state.showtreemap}};
    for (const auto& [action, checked] : options) {
        const QSignalBlocker quiet(action);
        action->setChecked(checked);
    }
    setVisible(state.showtreemap);
    UpdateZoomButtons();
}

void TTreemapPanel::SaveState(TWindowState& state) const {
    state.showtreemap = FActions.showTreemap->isChecked();
    std::copy_n(FColours.tm_pallete.begin(), state.colours.size(), state.colours.begin());
    state.stored.showAllocatedSize = FActions.showAllocatedSize->isChecked();
    state.stored.showFreeSpace = FActions.showFreeSpace->isChecked();
    state.stored.showTreemapFilenames = FActions.showTreemapFilenames->isChecked();
    if (isVisible()) state.stored.treemapHeight = height();
}

void TTreemapPanel::ChooseColours() {
    const int theme = FConfig.UiTheme();
    const bool classic = FConfig.Ini().ReadInteger(kMainSection, "UsePlenovaClassicTheme", 0) == 1;
    TfrmColors dialog(FColours, theme, classic, this);
    if (dialog.exec() != QDialog::Accepted) return;
    FColours = dialog.Colours();
    FConfig.SaveTreemapColours(FColours);
    FConfig.Ini().WriteInteger(kMainSection, "uitheme", dialog.Theme());
    if (dialog.Theme() != theme) SetupPlenovaTheme(dialog.Theme(), classic);
    Redraw(false, true);
    emit ColoursChanged();
}

void TTreemapPanel::ExportImage() {
    TFolderTree* tree = FDocument.Tree();
    if (!FDocument.Loaded()) return;
    QAction* freeSpace = FActions.showFreeSpace;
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

    TTreemapOptions options = Options();
    options.Width = *width;
    options.Height = *height;
    options.ShowFreeSpace = dialog.ShowFreeSpace() && FRoot == kNoNode;
    options.Gray = dialog.Gray();
    TShading shading;
    shading.GradientEnabled = FGradient;
    // The worker reads a tree built whole here (nothing is sorted, so the
    // view may go on reading it) and colours of its own.
    tree->BuildWhole();
    WriteLogLine("Save treemap image " + Utf16ToBytes(file));
    FDocument.SetMode(TWindowMode::Exporting);
    FImageJob.Start([tree, colours = FColours, shading, options, file] {
        WriteTreemapImage(file, *tree, colours, shading, options);
    });
}

void TTreemapPanel::OnImageWritten(const QString& error) {
    FDocument.SetMode(TWindowMode::Idle);
    if (!error.isEmpty()) {
        WriteLogLine("Exception Message: " + error.toStdString());
        MessageDlg(this, Tr("Error") + QStringLiteral(": ") + error, TMsgDlgType::Error);
    }
    emit ImageWritten();
    Redraw(false, true);
}

}  // namespace plenova
