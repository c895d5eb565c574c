// "Select Multiple": drives, devices and the user's own folders with check
// marks; the checked ones are scanned together, one source each. The dialog
// lives for the whole run, so its check marks persist between openings.
#pragma once

#include <QDialog>
#include <vector>

#include "app/configuration.h"
#include "app/target_discovery.h"

class QListWidget;
class QListWidgetItem;

namespace plenova {

class TfrmSelectMultiple : public QDialog {
    Q_OBJECT
  public:
    TfrmSelectMultiple(TConfiguration& config, QWidget* parent = nullptr);

    // Rebuilds the rows from the target list and the configured user
    // folders, keeping the check marks of rows with the same text.
    void LoadList(const std::vector<TTargetEntry>& targets);
    std::vector<TMultipleRow> Rows() const;
    std::vector<TTargetEntry> CheckedEntries() const;
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    // Appends a folder, unchecked, as a user folder.
    void AddFolder(const std::string& path);
    // Removes the row when it is a user folder.
    void RemoveFolder(int row);
    // OK: refuses (with the warning) when one checked row lies inside
    // another, else saves the user folders and closes. True when accepted.
    bool TryAccept();

  private:
    void AddRow(const TTargetEntry& entry, bool checked);
    void ChooseFolder();
    void SaveUserFolders();

    TConfiguration& FConfig;
    QListWidget* FList = nullptr;
    std::vector<TTargetEntry> FEntries;  // parallel to the list's rows
    QListWidgetItem* FPressedItem = nullptr;
    Qt::CheckState FPressedState = Qt::Unchecked;
};

}  // namespace plenova
