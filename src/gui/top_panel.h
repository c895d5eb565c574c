// The window's top panel: the target list with Scan and Cancel, the
// progress bar, the capacity of what was scanned (each caption before its
// value, as a screen reader reads them), what that was, and the status line.
#pragma once

#include <QWidget>

#include "views/drive_labels.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace plenova {

class TTopPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TTopPanel(QWidget* parent);

    QComboBox& Targets() const { return *FTargets; }
    QString Status() const;
    void SetStatus(const QString& text);
    void SetProgress(int percent);
    // The button after the status naming the folders not read ("(2 folders
    // could not be read)"); hidden for an empty text.
    void ShowUnread(const QString& text);
    // Scan gives way to Cancel while a scan runs (Cancel enabled once it
    // can stop something).
    void ShowScanning(bool scanning);
    void EnableCancel(bool enabled);
    // A duplicate pass: Cancel stops it; afterwards Scan comes back.
    void ShowPass(bool running);
    // Drops are taken while Scan is shown and enabled.
    bool CanScan() const;
    void ShowLabels(const TDriveLabels& labels);
    // What the labels name as scanned now.
    QString Scanned() const;

  signals:
    void ScanClicked();
    void CancelClicked();
    void UnreadClicked();

  private:
    void AddCapacityRow(QGridLayout* grid);

    QComboBox* FTargets = nullptr;
    QPushButton* FScan = nullptr;
    QPushButton* FCancel = nullptr;
    QProgressBar* FProgress = nullptr;
    QLabel* FStatus = nullptr;
    QPushButton* FUnread = nullptr;
    QLabel *FTotalSpace = nullptr, *FSpaceUsed = nullptr, *FSpaceFree = nullptr;
    QLabel *FSpaceUsedPerc = nullptr, *FSpaceFreePerc = nullptr, *FReservedSpace = nullptr;
    QLabel *FDrive = nullptr, *FDriveSerial = nullptr;
};

}  // namespace plenova
