#include "gui/tweaks_command.h"

#include <QAction>

#include "gui/gui_text.h"
#include "gui/tweaks_dialog.h"

namespace plenova {

TTweaksCommand::TTweaksCommand(TConfiguration& config, QWidget& window)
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
    emit Applied(before, LoadTweaks(FConfig));
}

}  // namespace plenova
