// The treemap panel's options: its settings and the colours dialog.
#include <QAction>
#include <QSignalBlocker>

#include "gui/colours_dialog.h"
#include "gui/theme.h"
#include "gui/treemap_panel.h"

namespace plenova {

void TTreemapPanel::ApplyState(const TWindowState& state) {
    const TStoredProperties& stored = state.stored;
    const std::pair<QAction*, bool> options[] = {
        {FActions.showAllocatedSize, stored.showAllocatedSize},
        {FActions.showFreeSpace, stored.showFreeSpace},
        {FActions.showTreemapFilenames, stored.showTreemapFilenames},
        {FActions.showTreemap, state.showtreemap}};
    for (const auto& [action, checked] : options) {
        // With signals blocked, setting the check mark does not run what is connected to the
        // action, so restoring four options does not set off four reactions; visibility and the
        // zoom buttons are brought up to date explicitly after the loop.
        const QSignalBlocker quiet(action);
        action->setChecked(checked);
    }
    setVisible(state.showtreemap);
    UpdateZoomButtons();
}

void TTreemapPanel::SaveState(TWindowState& state) const {
    state.showtreemap = FActions.showTreemap->isChecked();
    // The count comes from the state's array, so the palette must hold at least that many colours.
    std::copy_n(FColours.tm_pallete.begin(), state.colours.size(), state.colours.begin());
    state.stored.showAllocatedSize = FActions.showAllocatedSize->isChecked();
    state.stored.showFreeSpace = FActions.showFreeSpace->isChecked();
    state.stored.showTreemapFilenames = FActions.showTreemapFilenames->isChecked();
}

void TTreemapPanel::ChooseColours() {
    const int theme = FConfig.UiTheme();
    const bool classic = FConfig.ClassicTheme();
    TfrmColors dialog(FColours, theme, classic, this);
    // Until the dialog is accepted nothing is stored here, so a cancel leaves colours, settings
    // and theme as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    FColours = dialog.Colours();
    FConfig.SaveTreemapColours(FColours);
    FConfig.Ini().WriteInteger(kMainSection, "uitheme", dialog.Theme());
    if (dialog.Theme() != theme) SetupPlenovaTheme(dialog.Theme(), classic);
    // Neither the result nor the size has changed, so only the force flag gets the new colours
    // drawn.
    Redraw(false, true);
    emit ColoursChanged();
}

}  // namespace plenova
