#include "gui/tweaks_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "engine/marked_text.h"
#include "gui/dialog_buttons.h"
#include "gui/gui_text.h"

namespace plenova {

TfrmTweaks::TfrmTweaks(const TTweaks& t, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTweaks"));
    setWindowTitle(Tr("Tweaks"));
    auto* layout = new QVBoxLayout(this);
    FDragDrop = Check("cbEnableDragDrop", TrNoop("Enable drag/drop"), t.enableDragDrop);
    FDoubleClick =
        Check("cbDoubleClickOpen", TrNoop("Open file on double click"), t.enableDoubleClickOpen);
    FMonitor = Check("cbMonitor", TrNoop("Monitor file system for changes"), t.monitorFileSystem);
    FMaxDate = Check("cbShowMaxModifiedDate",
                     TrNoop("Show max modified date of all sub folders/files as folder's last "
                            "modified date"),
                     t.showMaxModifiedDate);
    FFullScan = Check("cbFullScanNTFS",
                      TrNoop("Scan MFT (if possible) when a folder is selected for analysis"),
                      t.fullScanNTFS);
    for (QCheckBox* box : {FDragDrop, FDoubleClick, FMonitor, FMaxDate, FFullScan})
        layout->addWidget(box);
    auto* note = new QLabel(Tr("Normally the MFT is only scanned when an entire drive is "
                               "selected. This option can speed up the scanning of folders "
                               "containing a large number of files, but can be slower for "
                               "smaller folders."),
                            this);
    note->setObjectName(QStringLiteral("lblFullScanNote"));
    note->setWordWrap(true);
    note->setIndent(20);
    layout->addWidget(note);
    FClassic = Check("cbClassicTheme", TrNoop("Use Plenova classic theme"), t.classicTheme);
    FLines =
        Check("cbHorizontalLines", TrNoop("Show horizontal lines in grids"), t.horizontalLines);
    FAltRows = Check("cbAltRowColors", TrNoop("Alternate row colors"), t.altRowColors);
    FGradient = Check("cbGradient", TrNoop("Enable gradient colors in treemap"), t.gradient);
    for (QCheckBox* box : {FClassic, FLines, FAltRows, FGradient})
        layout->addWidget(box);
    auto* numbers = new QFormLayout;
    FDecimals = Spin("seDecimals", 0, 4, t.decimalPlaces);
    FGroupSize = Spin("seFileGroupMinSize", INT_MIN, INT_MAX, t.fileGroupMinSize);
    numbers->addRow(Tr("Number of Decimal places to display") + u':', FDecimals);
    numbers->addRow(Tr("File group minimum size (set to 0 to disable file grouping)") + u':',
                    FGroupSize);
    layout->addLayout(numbers);
    const TDialogButtons buttons = NewDialogButtons(this, Tr("OK"), "btnOK");
    FOk = buttons.accept;
    FOk->setEnabled(false);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons.box);
}

QCheckBox* TfrmTweaks::Check(const char* name, const char* caption, bool on) {
    auto* box = new QCheckBox(Tr(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    connect(box, &QCheckBox::toggled, this, &TfrmTweaks::Changed);
    return box;
}

QSpinBox* TfrmTweaks::Spin(const char* name, int minimum, int maximum, int value) {
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    connect(spin, &QSpinBox::valueChanged, this, &TfrmTweaks::Changed);
    return spin;
}

// Any change enables OK; a negative group size becomes 0 (no groups).
void TfrmTweaks::Changed() {
    if (FGroupSize->value() < 0) FGroupSize->setValue(0);
    FOk->setEnabled(true);
}

TTweaks TfrmTweaks::Values() const {
    TTweaks t;
    t.enableDragDrop = FDragDrop->isChecked();
    t.enableDoubleClickOpen = FDoubleClick->isChecked();
    t.monitorFileSystem = FMonitor->isChecked();
    t.showMaxModifiedDate = FMaxDate->isChecked();
    t.fullScanNTFS = FFullScan->isChecked();
    t.classicTheme = FClassic->isChecked();
    t.horizontalLines = FLines->isChecked();
    t.altRowColors = FAltRows->isChecked();
    t.gradient = FGradient->isChecked();
    t.decimalPlaces = FDecimals->value();
    t.fileGroupMinSize = FGroupSize->value();
    return t;
}

}  // namespace plenova
