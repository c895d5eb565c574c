// "Export": the file to write, which view and whether only the selection,
// and the layout options of the CSV/TSV result file. Options given on the
// command line win over the stored ones; OK refuses when neither files nor
// folders are chosen, else stores the dialog's state.
#pragma once

#include <QDialog>
#include <QStringList>

#include "app/command_line.h"
#include "app/configuration.h"
#include "resultfile/csv_export.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace plenova {

class TfrmExportOptions : public QDialog {
    Q_OBJECT
  public:
    TfrmExportOptions(TConfiguration& config, const TCommandLine& commandLine,
                      QWidget* parent = nullptr);

    // Before showing: the proposed file, the active page's view, and the
    // selected paths (none disables "Selected only").
    void Prepare(const QString& fileName, bool treeView, const QStringList& selection);
    QString FileName() const;
    bool TreeViewChosen() const;
    bool SelectedOnly() const;
    TExportSettings Settings() const;
    // OK's checks and the stored state; true when the dialog may close.
    bool TryAccept();

  private:
    void LoadState();
    void SaveState();
    void Browse();
    QCheckBox* NewCheck(const char* name, const QString& caption);

    TConfiguration& FConfig;
    const TCommandLine& FCommandLine;
    QLineEdit* edFilename = nullptr;
    QRadioButton *rbTreeView = nullptr, *rbFileView = nullptr;
    QCheckBox* cbSelectedOnly = nullptr;
    QLabel* lblSelection = nullptr;
    QCheckBox *cbExportFiles = nullptr, *cbExportFolders = nullptr, *cbExportDriveSize = nullptr;
    QCheckBox *cbExportDates = nullptr, *cbExportFolderSize = nullptr, *cbSplitFileNames = nullptr;
    QCheckBox *cbPercentageofParent = nullptr, *cbExportMFTNo = nullptr;
    QSpinBox* seFolderDepth = nullptr;
};

}  // namespace plenova
