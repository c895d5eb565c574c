// "Tweaks...": the dialog over the stored settings; OK writes the eleven
// keys and tells the window what changed, which applies it to its panels.
#pragma once

#include <QObject>

#include "app/configuration.h"
#include "app/tweaks.h"

class QAction;
class QWidget;

namespace plenova {

class TTweaksCommand : public QObject {
    Q_OBJECT
  public:
    TTweaksCommand(TConfiguration& config, QWidget& window);

    QAction* Action() const { return FAction; }  // actTweaks
    // What OK with these values does.
    void Apply(const TTweaks& values);

  signals:
    void Applied(const plenova::TTweaks& before, const plenova::TTweaks& now);

  private:
    void Open();

    TConfiguration& FConfig;
    QWidget& FWindow;
    QAction* FAction;
};

}  // namespace plenova
