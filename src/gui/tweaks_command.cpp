#include "gui/tweaks_command.h"

#include <QAction>

#include "gui/file_view_panel.h"
#include "gui/folder_tree_panel.h"
#include "gui/gui_text.h"
#include "gui/item_commands.h"
#include "gui/live_results.h"
#include "gui/main_window.h"
#include "gui/scan_requests.h"
#include "gui/theme.h"
#include "gui/tweaks_dialog.h"

namespace plenova {

TTweaksCommand::TTweaksCommand(TConfiguration& config, TfrmPlenovaMain& window)
    : QObject(&window),
      FConfig(config),
      FWindow(window),
      FAction(new QAction(Tr("Tweaks") + QStringLiteral("..."), this)) {
    FAction->setObjectName(QStringLiteral("actTweaks"));
    connect(FAction, &QAction::triggered, this, &TTweaksCommand::Open);
}

void TTweaksCommand::Open() {
    TfrmTweaks dialog(LoadTweaks(FConfig), &FWindow);
    if (dialog.exec() == QDialog::Accepted) Apply(dialog.Values());
}

void TTweaksCommand::Apply(const TTweaks& values) {
    const TTweaks before = LoadTweaks(FConfig);
    SaveTweaks(FConfig, values);
    const TTweaks now = LoadTweaks(FConfig);
    FWindow.TreePanel().SetListLook(now.enableDragDrop, now.altRowColors, now.horizontalLines);
    FWindow.FileView().SetListLook(now.enableDragDrop, now.altRowColors, now.horizontalLines);
    FWindow.Items().SetDoubleClickOpens(now.enableDoubleClickOpen);
    if (now.classicTheme != before.classicTheme)
        SetupPlenovaTheme(FConfig.UiTheme(), now.classicTheme);
    // Decimals, file groups, what later scans record, the gradient (a drawn
    // treemap is drawn again).
    FWindow.ReadSettings();
    if (now.monitorFileSystem != before.monitorFileSystem)
        FWindow.Live().SetEnabled(now.monitorFileSystem);
    FWindow.RefreshViews();
    FWindow.Requests().UpdateDriveLabels();
}

}  // namespace plenova
