// The Tweaks dialog: the eleven settings as check boxes and two spin boxes;
// OK stays disabled until one of them changes.
#pragma once

#include <QDialog>

#include "app/tweaks.h"

class QCheckBox;
class QSpinBox;

namespace plenova {

class TfrmTweaks : public QDialog {
    Q_OBJECT
  public:
    TfrmTweaks(const TTweaks& current, QWidget* parent);
    // What the controls say now.
    TTweaks Values() const;

  private:
    QCheckBox* Check(const char* name, const char* caption, bool on);
    QSpinBox* Spin(const char* name, int minimum, int maximum, int value);
    void Changed();

    QCheckBox *FDragDrop, *FDoubleClick, *FMonitor, *FMaxDate, *FFullScan, *FClassic, *FLines,
        *FAltRows, *FGradient;
    QSpinBox *FDecimals, *FGroupSize;
    QPushButton* FOk = nullptr;
};

}  // namespace plenova
