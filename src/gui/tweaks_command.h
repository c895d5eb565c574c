// "Tweaks...": the dialog over the stored settings; OK writes the eleven
// keys and applies what changed to the window's panels at once.
#pragma once

#include <QObject>

#include "app/configuration.h"
#include "app/tweaks.h"

class QAction;

namespace plenova {

class TfrmPlenovaMain;

class TTweaksCommand : public QObject {
    Q_OBJECT
  public:
    TTweaksCommand(TConfiguration& config, TfrmPlenovaMain& window);

    QAction* Action() const { return FAction; }  // actTweaks
    // What OK with these values does.
    void Apply(const TTweaks& values);

  private:
    void Open();

    TConfiguration& FConfig;
    TfrmPlenovaMain& FWindow;
    QAction* FAction;
};

}  // namespace plenova
