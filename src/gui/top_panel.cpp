/*
 * Builds the panel's three rows and keeps the buttons' states in step with the work going on.
 * Clicks leave as the panel's own signals, and the owner answers through the setters, so no scan
 * logic lives here. Scan and Cancel take turns: ShowScanning and ShowPass swap them, and CanScan
 * reads the answer back from the Scan button instead of a separate flag. The texts are likewise
 * kept in the labels themselves.
 */
#include "gui/top_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "engine/marked_text.h"
#include "gui/gui_text.h"
#include "gui/labels.h"

namespace plenova {

TTopPanel::TTopPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("panTop"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    FTargets = new QComboBox(this);
    FTargets->setObjectName(QStringLiteral("cbDrive"));
    FTargets->setAccessibleName(Tr("Scan target"));
    FTargets->setMaxVisibleItems(26);
    // The width comes from the 28 characters set below, not from the longest entry, so a long
    // target name can't force the window wider.
    FTargets->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FTargets->setMinimumContentsLength(28);
    FScan = new QPushButton(Tr("Scan"), this);
    FScan->setObjectName(QStringLiteral("btnScan"));
    FScan->setAccessibleName(Tr("Scan"));
    connect(FScan, &QPushButton::clicked, this, &TTopPanel::ScanClicked);
    FCancel = new QPushButton(Tr("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    FCancel->setAccessibleName(Tr("Cancel"));
    // Qt doesn't fire the shortcut of a hidden or disabled button, so Escape stays without effect
    // here until Cancel is both shown and enabled.
    FCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    FCancel->hide();
    connect(FCancel, &QPushButton::clicked, this, &TTopPanel::CancelClicked);
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("pbProgress"));
    FProgress->setAccessibleName(Tr("Scan progress"));
    FProgress->setRange(0, 100);
    FProgress->setValue(0);
    FStatus = NewLabel(this, "lblStatus", {}, Tr("Status"));
    // Flat, in the link colour: it reads as part of the status line and
    // opens the list of those folders.
    FUnread = new QPushButton(this);
    FUnread->setObjectName(QStringLiteral("btnUnreadFolders"));
    FUnread->setFlat(true);
    FUnread->setCursor(Qt::PointingHandCursor);
    FUnread->setToolTip(Tr("List the folders not read, with why"));
    QPalette link = FUnread->palette();
    // The button draws its caption in the ButtonText role, so the link colour has to be copied
    // there to show.
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    FUnread->setPalette(link);
    FUnread->hide();
    connect(FUnread, &QPushButton::clicked, this, &TTopPanel::UnreadClicked);

    auto* scanRow = new QHBoxLayout;
    // The target list and the progress bar share the spare width two to one. Whichever of the two
    // buttons is hidden takes no room in the row.
    scanRow->addWidget(FTargets, 2);
    scanRow->addWidget(FScan);
    scanRow->addWidget(FCancel);
    scanRow->addWidget(FProgress, 1);
    // Spans eight columns because the capacity row below fills columns 0 to 7: four pairs of a
    // caption and a value.
    grid->addLayout(scanRow, 0, 0, 1, 8);
    AddCapacityRow(grid);
    FDrive = NewLabel(this, "lblDrive", Tr("n/a"), Tr("Target"));
    FDriveSerial = NewLabel(this, "lblDriveSerial", Tr("n/a"), Tr("Scanned"));
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(FDrive);
    targetRow->addWidget(FDriveSerial, 1);
    targetRow->addWidget(FStatus);
    targetRow->addWidget(FUnread);
    targetRow->addStretch(1);
    grid->addLayout(targetRow, 2, 0, 1, 8);
}

// Each caption comes before its value, as a screen reader reads them.
void TTopPanel::AddCapacityRow(QGridLayout* grid) {
    const QString na = Tr("n/a");
    int column = 0;
    // Adds a caption and its value in the next two columns and stores the new label through the
    // reference, so the FTotalSpace call fills columns 0 and 1 and the FSpaceUsed call 2 and 3. A
    // percentage, if wanted, shares the value's cell and doesn't advance the column. Its
    // accessible name is the value's with " %" added, which tells the two apart for a screen
    // reader.
    auto pair = [&](const char* caption, const char* name, QLabel*& value,
                    const char* extraName = nullptr, QLabel** extra = nullptr) {
        const QString meaning = WithoutColon(Tr(caption));
        grid->addWidget(NewLabel(this, "", Tr(caption)), 1, column++);
        value = NewLabel(this, name, na, meaning);
        auto* box = new QHBoxLayout;
        box->addWidget(value);
        if (extra) {
            *extra = NewLabel(this, extraName, na, meaning + QStringLiteral(" %"));
            box->addWidget(*extra);
        }
        // Takes up the cell's spare width, so the value and its percentage stay together beside
        // their caption.
        box->addStretch(1);
        grid->addLayout(box, 1, column++);
    };
    pair(TrNoop("Total Space:"), "lblTotalSpace", FTotalSpace);
    pair(TrNoop("Space Used:"), "lblSpaceUsed", FSpaceUsed, "lblSpaceUsedPerc", &FSpaceUsedPerc);
    pair(TrNoop("Space Free:"), "lblSpaceFree", FSpaceFree, "lblSpaceFreePerc", &FSpaceFreePerc);
    pair(TrNoop("Reserved Space:"), "lblReservedSpace", FReservedSpace);
}

void TTopPanel::ShowUnread(const QString& text) {
    FUnread->setText(text);
    FUnread->setAccessibleName(text);
    FUnread->setVisible(!text.isEmpty());
}

QString TTopPanel::Status() const {
    return FStatus->text();
}

void TTopPanel::SetStatus(const QString& text) {
    FStatus->setText(text);
}

// A progress bar repaints on the spot when its text changes, and that paints
// every part of the window waiting for paint at once (a tree of a million
// open rows just shown lays itself out): the new value comes with the next
// frame instead.
void TTopPanel::SetProgress(int percent) {
    FProgress->setUpdatesEnabled(false);
    // Values outside the range are pulled to its ends: 130 shows as 100 and -5 as 0.
    FProgress->setValue(std::clamp(percent, 0, 100));
    FProgress->setUpdatesEnabled(true);
}

// Cancel is disabled in both directions, so EnableCancel(true) has to come after
// ShowScanning(true) to have an effect. When scanning ends the bar keeps its last value; it goes
// back to 0 at the next start.
void TTopPanel::ShowScanning(bool scanning) {
    FTargets->setEnabled(!scanning);
    FScan->setEnabled(!scanning);
    FScan->setVisible(!scanning);
    FCancel->setVisible(scanning);
    FCancel->setEnabled(false);
    if (scanning) SetProgress(0);
}

void TTopPanel::EnableCancel(bool enabled) {
    FCancel->setEnabled(enabled);
}

// Unlike ShowScanning, this enables Cancel at once and leaves the target list as it is. Scan is
// hidden but its enabled state isn't touched, so it returns as it was before the pass. The bar
// jumps to 100 at the end, even if the pass was cancelled.
void TTopPanel::ShowPass(bool running) {
    FScan->setVisible(!running);
    FCancel->setVisible(running);
    FCancel->setEnabled(running);
    SetProgress(running ? 0 : 100);
}

// isVisible also needs the panel and its window to be on screen, so this is false before the
// window is first shown.
bool TTopPanel::CanScan() const {
    return FScan->isVisible() && FScan->isEnabled();
}

// The table points at the strings in labels instead of copying them, so it is valid just for this
// call. A new label needs its row here, or it keeps its initial text.
void TTopPanel::ShowLabels(const TDriveLabels& labels) {
    const std::pair<QLabel*, const QString*> texts[] = {{FTotalSpace, &labels.lblTotalSpace},
                                                        {FSpaceUsed, &labels.lblSpaceUsed},
                                                        {FSpaceFree, &labels.lblSpaceFree},
                                                        {FSpaceUsedPerc, &labels.lblSpaceUsedPerc},
                                                        {FSpaceFreePerc, &labels.lblSpaceFreePerc},
                                                        {FReservedSpace, &labels.lblReservedSpace},
                                                        {FDrive, &labels.lblDrive},
                                                        {FDriveSerial, &labels.lblDriveSerial}};
    for (const auto& [label, text] : texts)
        label->setText(*text);
}

QString TTopPanel::Scanned() const {
    return FDriveSerial->text();
}

}  // namespace plenova
