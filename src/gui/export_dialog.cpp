/*
 * Collects what to export and how, keeping the choices between runs. The constructor builds the
 * widgets and fills the options through LoadState; Prepare must then set the file name, view and
 * selection for the export at hand before the dialog is shown. OK goes through TryAccept, which
 * checks the options, stores them and closes the dialog. The caller reads the answers from the
 * widgets afterwards through the getters, so the dialog object has to live until that is done.
 */
#include "gui/export_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/dialog_buttons.h"
#include "gui/file_dialogs.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"

namespace plenova {

namespace {

// The configuration section shared by LoadState and SaveState; another name here would lose the
// options stored so far.
constexpr std::string_view kSection = "frmExportOptions";

}  // namespace

// Makes an option box as a child of the dialog, which deletes it. It still has to be added to the
// layout, and to the tables in LoadState and SaveState if its state is to be kept.
QCheckBox* TfrmExportOptions::NewCheck(const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Keeps references to the configuration and the command line, so both must outlive the dialog. The
// widgets belong to their Qt parents and are not deleted by hand.
TfrmExportOptions::TfrmExportOptions(TConfiguration& config, const TCommandLine& commandLine,
                                     QWidget* parent)
    : QDialog(parent), FConfig(config), FCommandLine(commandLine) {
    setObjectName(QStringLiteral("frmExportOptions"));
    setWindowTitle(Tr("Export"));
    edFilename = new QLineEdit(this);
    edFilename->setObjectName(QStringLiteral("edFilename"));
    edFilename->setAccessibleName(Tr("File name"));
    edFilename->setMinimumWidth(edFilename->fontMetrics().averageCharWidth() * 60);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    browse->setAccessibleName(Tr("Browse"));
    connect(browse, &QPushButton::clicked, this, &TfrmExportOptions::Browse);

    auto* selection = new QGroupBox(Tr("Selection"), this);
    selection->setObjectName(QStringLiteral("gbSelection"));
    // Both radio buttons have the group box as parent, which makes them exclude each other without
    // a QButtonGroup.
    rbTreeView = new QRadioButton(Tr("Tree View"), selection);
    rbTreeView->setObjectName(QStringLiteral("rbTreeView"));
    rbFileView = new QRadioButton(Tr("File View"), selection);
    rbFileView->setObjectName(QStringLiteral("rbFileView"));
    cbSelectedOnly = new QCheckBox(Tr("Selected only"), selection);
    cbSelectedOnly->setObjectName(QStringLiteral("cbSelectedOnly"));
    lblSelection = new QLabel(selection);
    lblSelection->setObjectName(QStringLiteral("lblSelection"));
    // Paths are shown literally; with QLabel's automatic format, one that looks like HTML would be
    // rendered as rich text.
    lblSelection->setTextFormat(Qt::PlainText);
    auto* selectionLayout = new QGridLayout(selection);
    selectionLayout->addWidget(rbTreeView, 0, 0);
    selectionLayout->addWidget(rbFileView, 0, 1);
    selectionLayout->addWidget(cbSelectedOnly, 1, 0);
    selectionLayout->addWidget(lblSelection, 2, 0, 1, 2);

    cbExportFiles = NewCheck("cbExportFiles", Tr("Export Files"));
    cbExportFolders = NewCheck("cbExportFolders", Tr("Export Folders"));
    cbExportDriveSize = NewCheck("cbExportDriveSize", Tr("Export drive size information"));
    cbExportDates = NewCheck("cbExportDates", Tr("Export \"Last Accessed\" and \"Created\" dates"));
    cbExportFolderSize =
        NewCheck("cbExportFolderSize",
                 Tr("Export total size and allocated size of folders (excluding sub folders)"));
    cbSplitFileNames = NewCheck("cbSplitFileNames",
                                Tr("Split file names into root, folder, filename and extension"));
    cbPercentageofParent =
        NewCheck("cbPercentageofParent", Tr("Export percentage of parent value"));
    cbExportMFTNo = NewCheck("cbExportMFTNo", Tr("Export MFT record number"));
    auto* depthLabel = new QLabel(Tr("Max folder depth (0 = no limit):"), this);
    seFolderDepth = new QSpinBox(this);
    seFolderDepth->setObjectName(QStringLiteral("seFolderDepth"));
    // The spin box clamps to this range, so a stored or given depth of 200000 becomes 100000.
    seFolderDepth->setRange(0, 100000);
    depthLabel->setBuddy(seFolderDepth);

    const TDialogButtons buttons = NewDialogButtons(this, Tr("OK"), "btnOK");
    // Connected to TryAccept rather than accept(), so that a refused choice leaves the dialog
    // open.
    connect(buttons.accept, &QPushButton::clicked, this, [this] { TryAccept(); });

    auto* file = new QHBoxLayout;
    file->addWidget(edFilename, 1);
    file->addWidget(browse);
    auto* depth = new QHBoxLayout;
    depth->addWidget(depthLabel);
    depth->addWidget(seFolderDepth);
    depth->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(selection);
    // The order of this list is the order on screen; the tables in LoadState and SaveState may
    // differ from it.
    for (QCheckBox* box :
         {cbExportFiles, cbExportFolders, cbExportDriveSize, cbExportDates, cbExportFolderSize,
          cbSplitFileNames, cbPercentageofParent, cbExportMFTNo})
        layout->addWidget(box);
    layout->addLayout(depth);
    layout->addWidget(buttons.box);
    // Has to come last, as it sets the boxes and the spin box created above.
    LoadState();
}

// Stored state, then what the command line gives wins.
void TfrmExportOptions::LoadState() {
    const TIniFile& ini = FConfig.Ini();
    const struct {
        QCheckBox* box;
        const char* key;
        // The state used when the configuration has no such key: files, folders and drive size on,
        // the others off.
        bool stored;
        const char* option;
    } boxes[] = {
        {cbExportFiles, "cbExportFiles_Checked", true, "exportfiles"},
        {cbExportFolders, "cbExportFolders_Checked", true, "exportfolders"},
        {cbExportDriveSize, "cbExportDriveSize_Checked", true, "exportdrivecapacity"},
        {cbExportDates, "cbExportDates_Checked", false, "exportalldates"},
        {cbExportFolderSize, "cbExportFolderSize_Checked", false, "exportallsizes"},
        {cbSplitFileNames, "cbSplitFileNames_Checked", false, "exportsplitfilename"},
        {cbPercentageofParent, "cbPercentageofParent_Checked", false, "exportpercentofparent"},
        {cbExportMFTNo, "cbExportMFTNo_Checked", false, "exportmftrecno"},
    };
    for (const auto& b : boxes) {
        bool on = ini.ReadBool(kSection, b.key, b.stored);
        // An option that is not given leaves the stored state alone, so a switched-off option can
        // be told from an absent one.
        if (FCommandLine.Given(b.option)) {
            const TOptionDefinition* option = FindOption(b.option);
            // Options defined as integers count as on when they are not zero: 0 clears the box, 1
            // or 2 checks it. Others, and names FindOption does not know, are read as flags.
            on = option && option->kind == TOptionKind::Integer
                     ? FCommandLine.Integer(b.option) != 0
                     : FCommandLine.Flag(b.option);
        }
        b.box->setChecked(on);
    }
    // A negative depth becomes 0, which means no limit: -5 is treated as 0. The command line's
    // depth below is handled alike.
    seFolderDepth->setValue(std::max(0, ini.ReadInteger(kSection, "seFolderDepth_Value", 0)));
    if (FCommandLine.Given("exportmaxdepth"))
        seFolderDepth->setValue(std::max(0, FCommandLine.Integer("exportmaxdepth")));
}

// Stores what the widgets show, so a value that came from the command line becomes the stored one
// once OK accepts it. The keys must match those in LoadState. The file name, view and "Selected
// only" are left out, because Prepare sets them for each export.
void TfrmExportOptions::SaveState() {
    TIniFile& ini = FConfig.Ini();
    const std::pair<QCheckBox*, const char*> boxes[] = {
        {cbExportDates, "cbExportDates_Checked"},
        {cbExportDriveSize, "cbExportDriveSize_Checked"},
        {cbExportFolderSize, "cbExportFolderSize_Checked"},
        {cbExportMFTNo, "cbExportMFTNo_Checked"},
        {cbPercentageofParent, "cbPercentageofParent_Checked"},
        {cbSplitFileNames, "cbSplitFileNames_Checked"},
        {cbExportFiles, "cbExportFiles_Checked"},
        {cbExportFolders, "cbExportFolders_Checked"}};
    for (const auto& [box, key] : boxes)
        ini.WriteBool(kSection, key, box->isChecked());
    ini.WriteInteger(kSection, "seFolderDepth_Value", seFolderDepth->value());
}

// An empty selection disables and clears "Selected only"; any other checks it, so an export with
// selected rows is limited to them unless the user unchecks the box.
void TfrmExportOptions::Prepare(const QString& fileName, bool treeView,
                                const QStringList& selection) {
    edFilename->setText(fileName);
    // The selection is the active page's: only its view can be chosen.
    (treeView ? rbTreeView : rbFileView)->setChecked(true);
    rbTreeView->setEnabled(treeView);
    rbFileView->setEnabled(!treeView);
    cbSelectedOnly->setEnabled(!selection.isEmpty());
    cbSelectedOnly->setChecked(!selection.isEmpty());
    QString listed;
    // Lists at most two paths, then the number of the rest: five selected paths give two lines and
    // "+ 3", two give no such line.
    for (qsizetype i = 0; i < selection.size() && i < 2; ++i)
        listed += selection[i] + QStringLiteral("\r\n");
    if (selection.size() > 2)
        listed += QStringLiteral("+ ") + QString::number(selection.size() - 2);
    lblSelection->setText(listed);
}

void TfrmExportOptions::Browse() {
    const QString current = edFilename->text();
    // The index counts the filters in the string passed below, so both must keep the order csv,
    // tsv, json. Every other ending, or none, falls back to csv.
    const int filterIndex = current.endsWith(QStringLiteral(".tsv"), Qt::CaseInsensitive)    ? 1
                            : current.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive) ? 2
                                                                                             : 0;
    // ".json" writes the whole scan for ncdu and gdu.
    const QString file = ChooseFileToSave(this, Tr("Export"),
                                          QStringLiteral(".csv (*.csv);;.tsv (*.tsv);;.json (") +
                                              Tr("ncdu/gdu JSON") + QStringLiteral(") (*.json)"),
                                          current, filterIndex);
    // Cancelling returns an empty name, and what was typed before stays.
    if (!file.isEmpty()) edFilename->setText(file);
}

// The text as typed, perhaps relative or empty; TExportCommands::Export makes it absolute.
QString TfrmExportOptions::FileName() const {
    return edFilename->text();
}
// Prepare checks one view and disables the other, so after it this tells which page the export was
// opened for.
bool TfrmExportOptions::TreeViewChosen() const {
    return rbTreeView->isChecked();
}
// A disabled box does not count, whatever its check mark says.
bool TfrmExportOptions::SelectedOnly() const {
    return cbSelectedOnly->isEnabled() && cbSelectedOnly->isChecked();
}

// Translates the boxes into export settings whose fields are named like the command line options
// in LoadState: cbExportDates sets exportalldates, cbExportFolderSize sets exportallsizes. A depth
// of 0 is passed on unchanged as no limit.
TExportSettings TfrmExportOptions::Settings() const {
    TExportSettings s;
    s.exportfiles = cbExportFiles->isChecked();
    s.exportfolders = cbExportFolders->isChecked();
    s.exportdrivecapacity = cbExportDriveSize->isChecked();
    s.exportalldates = cbExportDates->isChecked();
    s.exportallsizes = cbExportFolderSize->isChecked();
    s.exportsplitfilename = cbSplitFileNames->isChecked();
    s.exportpercentofparent = cbPercentageofParent->isChecked();
    s.exportmftrecno = cbExportMFTNo->isChecked();
    s.exportmaxdepth = seFolderDepth->value();
    return s;
}

// With neither files nor folders chosen it warns, stores nothing and returns false with the dialog
// still open.
bool TfrmExportOptions::TryAccept() {
    if (!cbExportFiles->isChecked() && !cbExportFolders->isChecked()) {
        MessageDlg(this,
                   Tr("Either one or both of \"Export Files\" and \"Export Folders\" must be "
                      "selected for the export to be valid."),
                   TMsgDlgType::Warning);
        return false;
    }
    // The state is stored here and not on closing, so Cancel leaves the configuration as it was.
    SaveState();
    accept();
    return true;
}

}  // namespace plenova
