// The File View page: the ranked file list with its search, limit, folders
// and duplicate choices. Loads run on a thread of their own with the list
// detached from its model; typing cancels a running load.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <unordered_set>

#include "engine/diagnostic_log.h"
#include "gui/file_list_delegate.h"
#include "gui/file_list_model.h"
#include "gui/file_list_view.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/history_combo.h"
#include "gui/main_window.h"
#include "gui/status_strip.h"
#include "gui/tree_view_sync.h"
#include "views/node_lookup.h"
#include "views/search_history.h"

namespace plenova {

namespace {

// Builds the file list page, wires its controls and keeps the list in step with them. Option
// changes pass through RequestFileListLoad and timFilter to OnFileReloadTimer, which starts a load
// only when no busy state and no other job stands in the way. StartFileListLoad takes FFileList
// off FFileModel and lets FFileJob fill it; OnFileJobFinished attaches it again. In between
// FFileModel->List() is null, which hovering, activation, sorting and the totals test before they
// read FFileList.
constexpr int kReloadDelay = 500;
// Both delays are in milliseconds. A header click is a single finished request, so it need not
// wait for more input as typing does.
constexpr int kHeaderReloadDelay = 1;

// The order must match the values of TDuplicateMethod: DuplicateMethod() casts the combo index to
// the enum, and StartFileListLoad indexes this array with it.
const char* const kDuplicateMethods[] = {"Don't locate duplicates", "Locate by Name, Size",
                                         "Locate by Name, Size, Date"};

}  // namespace

// Creates the widgets that the other methods reach through fields, so it must run before
// ConnectFileList, which connects those pointers.
QWidget* TfrmPlenovaMain::CreateFileViewPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsFileView"));
    rbMatchFilename = new QRadioButton(Tr("Match file name only"), page);
    rbMatchFilename->setObjectName(QStringLiteral("rbMatchFilename"));
    rbMatchFilename->setToolTip(Tr("(Fast)"));
    rbMatchPath = new QRadioButton(Tr("Match entire path"), page);
    rbMatchPath->setObjectName(QStringLiteral("rbMatchPath"));
    rbMatchPath->setToolTip(Tr("(Warning: can be slow!)"));
    rbMatchPath->setChecked(true);
    auto* maxLabel = new QLabel(Tr("Max files to display:"), page);
    cbMaxFiles = new QComboBox(page);
    cbMaxFiles->setObjectName(QStringLiteral("cbMaxFiles"));
    // The accessible name is the label without its last character, the colon.
    cbMaxFiles->setAccessibleName(Tr("Max files to display:").chopped(1));
    cbMaxFiles->setToolTip(Tr("(Selecting ALL can be very slow!)"));
    // The item data is the limit itself, and 0 stands for no limit; FileLimit() returns it and
    // OnFileSortRequested chooses its way of sorting by it.
    cbMaxFiles->addItem(Tr("ALL"), 0);
    for (const int count : {100, 1000, 10000, 100000})
        cbMaxFiles->addItem(CountText(count, FFormat.locale), count);
    maxLabel->setBuddy(cbMaxFiles);
    cbShowFolders = new QCheckBox(Tr("Folders"), page);
    cbShowFolders->setObjectName(QStringLiteral("cbShowFolders"));
    auto* dupLabel = new QLabel(Tr("Duplicate Files:"), page);
    cbDups = new QComboBox(page);
    cbDups->setObjectName(QStringLiteral("cbDups"));
    cbDups->setAccessibleName(Tr("Duplicate Files:").chopped(1));
    for (const char* method : kDuplicateMethods)
        cbDups->addItem(Tr(method));
    dupLabel->setBuddy(cbDups);
    cbDupsOnly = new QCheckBox(Tr("Duplicates only"), page);
    cbDupsOnly->setObjectName(QStringLiteral("cbDupsOnly"));
    // Matches the first entry of cbDups, which locates nothing; OnDuplicateMethodChanged enables
    // the box once a method is chosen.
    cbDupsOnly->setEnabled(false);
    auto* searchLabel = new QLabel(Tr("Search:"), page);
    cbFileSearch = new THistoryCombo(QStringLiteral("cbFileSearch"), Tr("Search"), page);
    searchLabel->setBuddy(cbFileSearch);
    btnClear = new QPushButton(Tr("Clear"), page);
    btnClear->setObjectName(QStringLiteral("btnClear"));

    auto* options = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{rbMatchFilename, rbMatchPath, maxLabel, cbMaxFiles,
                                         cbShowFolders, dupLabel, cbDups, cbDupsOnly})
        options->addWidget(w);
    options->addStretch(1);
    auto* search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(cbFileSearch, 1);
    search->addWidget(btnClear);

    vstFiles = new TFileListView(page);
    FFileModel = new TFileListModel(FFormat, FIcons, this);
    FFileDelegate = new TFileListDelegate(*FFileModel, this);
    vstFiles->SetFileModel(FFileModel, FFileDelegate);
    vstFiles->ShowDuplicates(false);
    FFileSync = new TTreeViewSync(*vstFiles, *FFileModel, this);
    sbFiles = new TStatusStrip(
        QStringLiteral("sbFiles"),
        {Tr("Selected files"), Tr("Path under the mouse"), Tr("Listed files")}, page);
    sbFiles->SetPanelWidths({ScaledPixels(this, 450), -1, ScaledPixels(this, 400)});

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(options);
    layout->addLayout(search);
    layout->addWidget(vstFiles, 1);
    layout->addWidget(sbFiles);
    return page;
}

void TfrmPlenovaMain::ConnectFileList() {
    // Starting a running timer again drops the wait so far, so a burst of changes ends in one
    // load: keys typed at 0, 200 and 400 ms give one timeout at about 900 ms.
    timFilter.setSingleShot(true);
    connect(&timFilter, &QTimer::timeout, this, Guarded([this] { OnFileReloadTimer(); }));
    // The worker only stores its percentage; this timer brings it to the progress bar on the GUI
    // thread.
    FDupPoll.setInterval(100);
    connect(&FDupPoll, &QTimer::timeout, this, Guarded([this] { ShowDuplicateProgress(); }));
    connect(&FFileJob, &TBackgroundJob::Finished, this,
            Guarded([this](const QString& error) { OnFileJobFinished(error); }));
    auto reload = [this] { FileOptionsChanged(); };
    connect(cbFileSearch, &QComboBox::editTextChanged, this, reload);
    // The two radio buttons exclude each other, so one of them reports every switch; connecting
    // both would ask for the reload twice.
    connect(rbMatchPath, &QRadioButton::toggled, this, reload);
    connect(cbMaxFiles, qOverload<int>(&QComboBox::currentIndexChanged), this, reload);
    connect(cbShowFolders, &QCheckBox::toggled, this, reload);
    connect(cbDupsOnly, &QCheckBox::toggled, this, reload);
    connect(cbDups, qOverload<int>(&QComboBox::currentIndexChanged), this,
            Guarded([this] { OnDuplicateMethodChanged(); }));
    connect(btnClear, &QPushButton::clicked, this, [this] {
        cbFileSearch->SetText({});
        cbFileSearch->setFocus();
    });
    connect(cbFileSearch, &THistoryCombo::HistoryChanged, this,
            Guarded([this] { SaveHistories(); }));
    connect(FFileSync, &TTreeViewSync::SelectionChanged, this,
            Guarded([this] { UpdateFileSelectionTotals(); }));
    connect(FFileSync, &TTreeViewSync::FocusChanged, this,
            Guarded([this] { UpdateFileSelectionTotals(); }));
    connect(vstFiles, &TResultListView::HoveredNodeChanged, this, Guarded([this](TNodeId id) {
                sbFiles->SetPanelText(1, id != kNoNode && FFileModel->List()
                                             ? ToQString(FFileList.FullPath(id))
                                             : QString());
            }));
    connect(vstFiles, &TResultListView::SortRequested, this,
            Guarded([this](int column) { OnFileSortRequested(column); }));
    connect(vstFiles, &TResultListView::FontHeightRequested, this,
            Guarded([this](int height) { SetTreeFontHeight(height); }));
    connect(vstFiles, &TResultListView::FileActivated, this, Guarded([this](TNodeId id) {
                if (FFileModel->List())
                    OpenPath(FFileList.Sources()[FFileList.Nodes().Node(id).Source].Store,
                             FFileList.FullPath(id));
            }));
    // Text typed over the list carries on the search: with "re" in the box, typing "p" gives
    // "rep". The cursor goes to the end with nothing selected, so that the next key adds to the
    // text and does not replace it.
    connect(vstFiles, &TFileListView::TextTyped, this, [this](const QString& text) {
        cbFileSearch->setFocus();
        cbFileSearch->lineEdit()->setText(cbFileSearch->Text() + text);
        cbFileSearch->lineEdit()->end(false);
    });
    connect(vstFiles, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& pos) { ShowListContextMenu(vstFiles, pos); }));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            Guarded([this](int page) { OnPageChanged(page); }));
}

// The page widget is not kept in a field; it is known as the parent of vstFiles.
bool TfrmPlenovaMain::FileViewActive() const {
    return PageControl1->currentWidget() == vstFiles->parentWidget();
}

int64_t TfrmPlenovaMain::FileLimit() const {
    return cbMaxFiles->currentData().toLongLong();
}

TDuplicateMethod TfrmPlenovaMain::DuplicateMethod() const {
    // A combo without a current entry has index -1, which the clamp turns into 0, the method that
    // locates nothing.
    return static_cast<TDuplicateMethod>(std::clamp(cbDups->currentIndex(), 0, 2));
}

void TfrmPlenovaMain::OnPageChanged(int) {
    if (!FileViewActive()) return;
    cbFileSearch->setFocus();
    // A list not yet loaded is fetched when its page comes to the front; one that is loaded stays
    // as it is.
    if (!FFileList.Loaded() && !FFileJob.Running()) RequestFileListLoad(0);
}

// A load still running lists what is no longer asked for: it stops at once,
// and the list is loaded again once the changes have settled.
void TfrmPlenovaMain::FileOptionsChanged() {
    // Set only for a running job. DetachFileList clears the flag before the next one starts.
    if (FFileJob.Running()) FFileCancel = true;
    RequestFileListLoad(kReloadDelay);
}

void TfrmPlenovaMain::RequestFileListLoad(int delayMs) {
    if (!Tree()) return;
    timFilter.start(delayMs);
}

// A load still running is asked to stop; the timer comes back for the next.
void TfrmPlenovaMain::OnFileReloadTimer() {
    if (FBusy != TBusy::None) {  // an export or a drawing reads the tree: after it
        // SetBusy looks at this flag when the busy state ends and then asks for the load again.
        FFileReloadDeferred = true;
        return;
    }
    if (FFileJob.Running()) {
        FFileCancel = true;
        // The GUI thread does not wait for the cancelled job; it looks again after the delay, and
        // as often as needed until the job has ended.
        timFilter.start(kReloadDelay);
        return;
    }
    StartFileListLoad();
}

void TfrmPlenovaMain::OnDuplicateMethodChanged() {
    const bool located = DuplicateMethod() != kDupNone;
    cbDupsOnly->setEnabled(located);
    vstFiles->ShowDuplicates(located);
    // While a job runs, the worker is writing FFileList, so it must not be cleared here. Otherwise
    // the rows go at once, as they were listed under the former method.
    if (!FFileJob.Running()) {
        FFileModel->SetList(nullptr);
        FFileList.Clear();
        sbFiles->SetPanelText(2, {});
    }
    FileOptionsChanged();
}

TFileListOptions TfrmPlenovaMain::FileListOptions() {
    TFileListOptions options;
    options.Limit = FileLimit();
    options.SearchText = cbFileSearch->Text().toStdU16String();
    options.MatchPath = rbMatchPath->isChecked();
    options.ShowFolders = cbShowFolders->isChecked();
    options.Duplicates = DuplicateMethod();
    // A disabled box may still be checked; the check counts only while a method is chosen.
    options.DuplicatesOnly = cbDupsOnly->isEnabled() && cbDupsOnly->isChecked();
    // Passed by address, so a cancel set on the GUI thread reaches a load that is already running.
    options.Cancel = &FFileCancel;
    // Called during the load, so it only stores the number for ShowDuplicateProgress.
    options.DuplicateProgress = [this](int percent) { FDupPercent = percent; };
    return options;
}

// Common start of a load and of a full sort. It must run before FFileJob starts, since the worker
// changes FFileList while the view could still be painting from it.
void TfrmPlenovaMain::DetachFileList(const QString& status) {
    FFileModel->SetList(nullptr);
    sbFiles->SetPanelText(0, {});
    sbFiles->SetPanelText(2, status);
    // A cancel left from the previous job would otherwise stop the new one too.
    FFileCancel = false;
    // A scan must not replace the stores under the job; OnFileJobFinished enables the action
    // again.
    Action("actScan")->setEnabled(false);
}

void TfrmPlenovaMain::StartFileListLoad() {
    if (!Tree() || FScanInProgress || FBusy != TBusy::None || FFileJob.Running()) return;
    TNTFS_FILES_ARRAY& stores = FResult->Session->Stores();
    const TDuplicateMethod method = DuplicateMethod();
    // Duplicates are located only if the first store records another method than the one chosen.
    // With the method unchanged, a new search text or limit reloads the list without this pass.
    FDuplicatePass = method != kDupNone && stores.front()->DuplicatesLocatedMethod != method;
    if (FDuplicatePass) {
        // Kept so that OnFileJobFinished or CancelFileJob can put the former text back.
        FStatusBeforePass = lblStatus->text();
        lblStatus->setText(Tr("Duplicate Files:") + u' ' + Tr(kDuplicateMethods[method]) +
                           QStringLiteral("..."));
        FDupPercent = 0;
        pbProgress->setValue(0);
        btnScan->hide();
        btnCancel->show();
        btnCancel->setEnabled(true);
        FDupPoll.start();
    }
    DetachFileList(Tr("Loading file list..."));
    // The widgets are read here, on the GUI thread. The worker gets copies of the options and
    // sources but a reference to the stores, so these must outlive the job.
    const TFileListOptions options = FileListOptions();
    const std::vector<TViewSource> sources = Tree()->Sources();
    FFileJob.Start(
        [this, &stores, sources, options] { FFileList.LoadFileList(stores, sources, options); });
    emit FileListLoading();
}

void TfrmPlenovaMain::ShowDuplicateProgress() {
    pbProgress->setValue(std::clamp(FDupPercent.load(), 0, 100));
}

// Ends both loads and full sorts. An error is logged but does not return early: the controls must
// come back and the list must be attached again in that case too.
void TfrmPlenovaMain::OnFileJobFinished(const QString& error) {
    if (!error.isEmpty()) WriteLogLine("Exception Message: " + error.toStdString());
    if (FDuplicatePass) {
        FDupPoll.stop();
        FDuplicatePass = false;
        lblStatus->setText(FStatusBeforePass);
        pbProgress->setValue(100);
        btnCancel->hide();
        btnScan->show();
    }
    Action("actScan")->setEnabled(!FScanInProgress);
    if (!Tree()) return;  // the result went meanwhile
    FFileDelegate->SetFragments(SearchFragments(FFileList.Filters()));
    FFileList.FragmentsRebuilt();
    FFileModel->SetList(&FFileList);
    vstFiles->ShowSortIndicator(FFileList.SortColumn(), FFileList.SortDescending());
    sbFiles->SetPanelText(2, FFileList.ListTotalsText(FFormat));
    if (!FPendingFileSelection.empty()) {
        // The rows that were selected before a rescan, found by path.
        const std::unordered_set<std::u16string> wanted(FPendingFileSelection.begin(),
                                                        FPendingFileSelection.end());
        for (TNodeId id : FFileList.Nodes().Children(kRootNode))
            if (wanted.count(FFileList.FullPath(id))) FFileList.Nodes().SetSelected(id, true);
        // Used for one load only, or each later reload would bring back the old selection.
        FPendingFileSelection.clear();
        FFileSync->PushSelection();
    }
    UpdateFileSelectionTotals();
    emit FileListShown();
}

// Stops a running load and waits for it: the stores it reads are about to
// change or go.
void TfrmPlenovaMain::CancelFileJob() {
    // Stopped first, or a timeout still pending would start a new load after the wait.
    timFilter.stop();
    // Must precede Wait(), which would otherwise last until the whole load is done.
    FFileCancel = true;
    FFileJob.Wait();
    FDupPoll.stop();
    if (FDuplicatePass) {
        FDuplicatePass = false;
        lblStatus->setText(FStatusBeforePass);
    }
}

void TfrmPlenovaMain::OnFileSortRequested(int modelColumn) {
    if (FFileJob.Running() || !FFileModel->List() || FBusy != TBusy::None) return;
    const TFileColumn column = TFileListModel::ColumnAt(modelColumn);
    const int64_t limit = FileLimit();
    // With a limit of 100 the list holds the top 100 of the current order. Sorting those by
    // another column would not give the top 100 of that column, so HeaderClick may ask for a
    // reload.
    if (limit > 0) {
        // The top of the new order is fetched again.
        if (FFileList.HeaderClick(column, limit) == THeaderAction::Reload)
            RequestFileListLoad(kHeaderReloadDelay);
        vstFiles->ShowSortIndicator(FFileList.SortColumn(), FFileList.SortDescending());
        return;
    }
    // Every row is listed: they are sorted where they are, off this thread.
    DetachFileList(Tr("Sorting file list..."));
    // The limit 0 means that all rows are present, so the returned action is not needed.
    // OnFileJobFinished attaches the sorted list.
    FFileJob.Start([this, column] { FFileList.HeaderClick(column, 0); });
}

void TfrmPlenovaMain::UpdateFileSelectionTotals() {
    // The totals read FFileList, which belongs to the worker while a job runs; the panel stays
    // empty until then.
    if (FFileJob.Running() || !FFileModel->List()) {
        sbFiles->SetPanelText(0, {});
        return;
    }
    sbFiles->SetPanelText(0, FFileList.SelectionTotalsText(FFormat));
}

}  // namespace plenova
