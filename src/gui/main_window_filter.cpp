// The filter panel and Apply Filter: the include and exclude filters mark
// what every store hides, the folders are totalled again and the tree is
// loaded anew, off the GUI thread, with the views detached meanwhile.
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/diagnostic_log.h"
#include "filter/filter_parse.h"
#include "gui/file_list_model.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_view.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/history_combo.h"
#include "gui/main_window.h"
#include "gui/status_strip.h"
#include "gui/tree_view_sync.h"

namespace plenova {

// Lays out the filter panel and runs Apply Filter as a background job between two halves on the
// GUI thread. actApplyFilterExecute remembers the view, stops other readers of the stores, takes
// tree and list off their models and starts Refilter on FFilterJob. OnFilterApplied lifts the busy
// state, attaches the new tree and brings the other views up to date. The button and the Enter key
// in both boxes trigger the same action, so disabling it blocks them together.
QWidget* TfrmPlenovaMain::CreateFilterPanel() {
    panFilter = new QWidget(this);
    panFilter->setObjectName(QStringLiteral("panFilter"));
    auto* includeLabel = new QLabel(Tr("Include Filter:"), panFilter);
    cbFilterInclude =
        new THistoryCombo(QStringLiteral("cbFilterInclude"), Tr("Include Filter"), panFilter);
    includeLabel->setBuddy(cbFilterInclude);
    auto* excludeLabel = new QLabel(Tr("Exclude Filter:"), panFilter);
    cbFilterExclude =
        new THistoryCombo(QStringLiteral("cbFilterExclude"), Tr("Exclude Filter"), panFilter);
    excludeLabel->setBuddy(cbFilterExclude);
    rbMatchFilenameFilter = new QRadioButton(Tr("Match file name only"), panFilter);
    rbMatchFilenameFilter->setObjectName(QStringLiteral("rbMatchFilenameFilter"));
    rbMatchPathFilter = new QRadioButton(Tr("Match entire path"), panFilter);
    rbMatchPathFilter->setObjectName(QStringLiteral("rbMatchPathFilter"));
    rbMatchPathFilter->setChecked(true);
    btnClearFilter = new QPushButton(Tr("Clear"), panFilter);
    btnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    btnClearFilter->setAccessibleName(Tr("Clear filters"));
    btnApplyFilter = new QPushButton(Tr("Apply Filter"), panFilter);
    btnApplyFilter->setObjectName(QStringLiteral("btnApplyFilter"));
    auto* grid = new QGridLayout(panFilter);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->addWidget(includeLabel, 0, 0);
    grid->addWidget(cbFilterInclude, 0, 1);
    grid->addWidget(rbMatchFilenameFilter, 0, 2);
    grid->addWidget(btnClearFilter, 0, 3);
    grid->addWidget(excludeLabel, 1, 0);
    grid->addWidget(cbFilterExclude, 1, 1);
    grid->addWidget(rbMatchPathFilter, 1, 2);
    grid->addWidget(btnApplyFilter, 1, 3);
    grid->setColumnStretch(1, 1);
    // Matches an unchecked actFilterScanResults; from then on the toggled signal connected in
    // ConnectFilterPanel shows and hides the panel.
    panFilter->hide();
    return panFilter;
}

void TfrmPlenovaMain::ConnectFilterPanel() {
    QAction* shown = Action("actFilterScanResults");
    connect(shown, &QAction::toggled, this, [this](bool on) {
        panFilter->setVisible(on);
        if (on) cbFilterInclude->setFocus();
    });
    QAction* apply = Action("actApplyFilter");
    connect(btnApplyFilter, &QPushButton::clicked, apply, &QAction::trigger);
    for (THistoryCombo* box : {cbFilterInclude, cbFilterExclude}) {
        connect(box->lineEdit(), &QLineEdit::returnPressed, apply, &QAction::trigger);
        connect(box, &THistoryCombo::HistoryChanged, this, Guarded([this] { SaveHistories(); }));
    }
    // Empties the boxes only. The marks in the stores stay until the filter is applied again.
    connect(btnClearFilter, &QPushButton::clicked, this, [this] {
        cbFilterInclude->SetText({});
        cbFilterExclude->SetText({});
        cbFilterInclude->setFocus();
    });
}

TFilterSpec TfrmPlenovaMain::PanelFilters() const {
    // A hidden panel applies nothing: Apply then clears every mark.
    if (!Action("actFilterScanResults")->isChecked())
        return {{}, {}, rbMatchPathFilter->isChecked()};
    return {cbFilterInclude->Text().toStdU16String(), cbFilterExclude->Text().toStdU16String(),
            rbMatchPathFilter->isChecked()};
}

void TfrmPlenovaMain::actApplyFilterExecute() {
    if (!FResult || FScanInProgress || FBusy != TBusy::None) return;
    for (THistoryCombo* box : {cbFilterInclude, cbFilterExclude})
        box->CommitText();
    WriteLogLine("Apply Filter");
    // Read from the widgets on the GUI thread; the job gets a copy.
    const TFilterSpec filters = PanelFilters();
    // What is open and selected, to find again in the new tree.
    FRememberedView = SaveViewState(*FResult->Tree, FFileList);
    StopFolderMonitoring();
    // Waits for the file list worker to end, so that FFileList can be cleared below and Refilter
    // can change the stores without a second thread in them.
    CancelFileJob();
    DropTreemap();
    // Set directly and not through SetBusy, so the cursor, the controls and the status are handled
    // here and in OnFilterApplied. While it is set, exports and file list loads do not start.
    FBusy = TBusy::Filtering;
    btnApplyFilter->setEnabled(false);
    Action("actApplyFilter")->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The model must let go of the tree before the job replaces it, or the view would paint nodes
    // that are being freed.
    FTreeModel->SetTree(nullptr);
    FFileModel->SetList(nullptr);
    FFileList.Clear();
    FFileList.InvalidateSortedLists();
    UpdateTreeActions();
    lblStatus->setText(Tr("Applying filter..."));
    // The worker holds a plain pointer, so FResult must stay alive until the job has finished.
    TScanResult* result = FResult.get();
    TTreeLoadOptions load;
    load.FileNodeMinGroupSize = FFileNodeMinGroupSize;
    load.Lazy = true;
    FFilterJob.Start([result, filters, load] { result->Refilter(filters, load); });
}

void TfrmPlenovaMain::OnFilterApplied(const QString& error) {
    // Undoes the one override made at the start; Qt stacks these cursors, so each set needs its
    // restore. This and the next three steps come before the error and tree checks, so a failed
    // job does not leave the window locked.
    QApplication::restoreOverrideCursor();
    FBusy = TBusy::None;
    btnApplyFilter->setEnabled(true);
    Action("actApplyFilter")->setEnabled(true);
    if (!error.isEmpty()) WriteLogLine("Exception Message: " + error.toStdString());
    lblStatus->setText(Tr("Filter applied."));
    if (!FResult->Tree) return;
    // The new tree does not know the order chosen before, so it is set before the model shows the
    // tree.
    FResult->Tree->SetSort(FTreeSortColumn, FTreeSortDescending);
    FTreeModel->SetTree(FResult->Tree.get());
    ApplyTreeToView();
    LoadFileTypes();
    UpdateTreeActions();
    UpdateTreeSelectionTotals();
    RedrawTreemap(true, true);
    // If the drawing has set the busy state, OnFileReloadTimer defers the load and SetBusy asks
    // for it afterwards.
    if (FileViewActive()) RequestFileListLoad(0);  // after a drawing that may have started
    // Stopped before the job, and started again only now that the new tree is in place.
    StartFolderMonitoring();
}

}  // namespace plenova
