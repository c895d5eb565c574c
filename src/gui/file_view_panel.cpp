/*
 * Shows the ranked file list of the current result and keeps it in step with the search, limit,
 * folder and duplicate choices. A change of choice restarts a timer; when it fires and the
 * document is idle, the list is detached from its model and filled by a worker, and the job's end
 * attaches it again and restores the selection. The list object is shared between the GUI thread
 * and the worker, so a null list in the model means that GUI code must leave it alone. Before the
 * document changes its stores, the running job is stopped and waited for.
 */
#include "gui/file_view_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <unordered_set>

#include "engine/diagnostic_log.h"
#include "engine/marked_text.h"
#include "gui/file_list_delegate.h"
#include "gui/file_list_model.h"
#include "gui/file_list_view.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/header_columns.h"
#include "gui/history_combo.h"
#include "gui/status_strip.h"
#include "gui/tree_view_sync.h"
#include "views/node_lookup.h"
#include "views/search_history.h"
#include "views/sort_option.h"
#include "views/view_state.h"

namespace plenova {

namespace {

// Each change starts the single-shot timer anew, so typing four letters quickly gives one load,
// 500 ms after the last. A header click waits only 1 ms but still passes through the timer, and so
// through the idle and running checks in OnReloadTimer.
constexpr int kReloadDelay = 500;
constexpr int kHeaderReloadDelay = 1;

// The order is that of TDuplicateMethod: the combo's index is cast to the method, and StartLoad
// indexes this table by the method for its status text. A new entry also needs the upper bound of
// 2 raised in DuplicateMethod and ApplyState.
const char* const kDuplicateMethods[] = {TrNoop("Don't locate duplicates"),
                                         TrNoop("Locate by Name, Size"),
                                         TrNoop("Locate by Name, Size, Date")};

// Design widths by TFileColumn: name, percent, size, modified, attributes,
// allocated, path, dup count, dup size.
constexpr int kColumnWidths[kFileColumnCount] = {220, 110, 90, 150, 70, 90,
                                                 380, 80,  90, 95,  80, 80};

// Translates a TFileColumn number to the header's section. ApplyState and SaveState both hand it
// to the header helpers, so widths are written and read back by the same mapping.
int Section(int column) {
    return TFileListModel::ModelColumnOf(static_cast<TFileColumn>(column));
}

}  // namespace

// Build runs before Connect, so the initial choices it sets, such as the match mode, do not ask
// for a load.
TFileViewPanel::TFileViewPanel(TResultDocument& document, const TSizeFormat& format,
                               TItemIcons& icons, QWidget* parent)
    : QWidget(parent), FDocument(document), FFormat(format) {
    setObjectName(QStringLiteral("tsFileView"));
    FModel = new TFileListModel(format, icons, this);
    Build();
    Connect();
}

// The worker fills FList and is handed the address of FCancel, both members of this object, so it
// must have ended before they are destroyed. The model is a child widget's object and is deleted
// later, by the base class, so it has to let go of FList here.
TFileViewPanel::~TFileViewPanel() {
    FCancel = true;
    FJob.Wait();
    FModel->SetList(nullptr);
}

void TFileViewPanel::Build() {
    FMatchName = new QRadioButton(Tr("Match file name only"), this);
    FMatchName->setObjectName(QStringLiteral("rbMatchFilename"));
    FMatchName->setToolTip(Tr("(Fast)"));
    FMatchPath = new QRadioButton(Tr("Match entire path"), this);
    FMatchPath->setObjectName(QStringLiteral("rbMatchPath"));
    FMatchPath->setToolTip(Tr("(Warning: can be slow!)"));
    FMatchPath->setChecked(true);
    auto* maxLabel = new QLabel(Tr("Max files to display:"), this);
    FMaxFiles = new QComboBox(this);
    FMaxFiles->setObjectName(QStringLiteral("cbMaxFiles"));
    FMaxFiles->setToolTip(Tr("(Selecting ALL can be very slow!)"));
    // The item's data, not its text, is the limit. 0 stands for no limit, and OnSortRequested
    // tests for it to choose between reloading and sorting in place.
    FMaxFiles->addItem(Tr("ALL"), 0);
    for (const int count : {100, 1000, 10000, 100000})
        FMaxFiles->addItem(CountText(count, FFormat.locale), count);
    maxLabel->setBuddy(FMaxFiles);
    FShowFolders = new QCheckBox(Tr("Folders"), this);
    FShowFolders->setObjectName(QStringLiteral("cbShowFolders"));
    auto* dupLabel = new QLabel(Tr("Duplicate Files:"), this);
    FDups = new QComboBox(this);
    FDups->setObjectName(QStringLiteral("cbDups"));
    for (const char* method : kDuplicateMethods)
        FDups->addItem(Tr(method));
    dupLabel->setBuddy(FDups);
    NameCombos();
    FDupsOnly = new QCheckBox(Tr("Duplicates only"), this);
    FDupsOnly->setObjectName(QStringLiteral("cbDupsOnly"));
    // The duplicate combo starts at its first entry, which locates nothing, so there is nothing to
    // restrict the list to yet. OnDuplicateMethodChanged enables the box.
    FDupsOnly->setEnabled(false);
    auto* searchLabel = new QLabel(Tr("Search:"), this);
    FSearch = new THistoryCombo(QStringLiteral("cbFileSearch"), Tr("Search"), this);
    searchLabel->setBuddy(FSearch);
    FClear = new QPushButton(Tr("Clear"), this);
    FClear->setObjectName(QStringLiteral("btnClear"));

    auto* options = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{FMatchName, FMatchPath, maxLabel, FMaxFiles,
                                                      FShowFolders, dupLabel, FDups, FDupsOnly})
        options->addWidget(w);
    options->addStretch(1);
    auto* search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(FSearch, 1);
    search->addWidget(FClear);

    FView = new TFileListView(this);
    FDelegate = new TFileListDelegate(*FModel, this);
    FView->SetFileModel(FModel, FDelegate);
    FView->ShowDuplicates(false);
    FSync = new TTreeViewSync(*FView, *FModel, this);
    // The order fixes the panel numbers used in the rest of the code: 0 for the selection's
    // totals, 1 for the hovered path, 2 for the list's totals or its loading text.
    FStatus = new TStatusStrip(
        QStringLiteral("sbFiles"),
        {Tr("Selected files"), Tr("Path under the mouse"), Tr("Listed files")}, this);
    FStatus->SetPanelWidths({ScaledPixels(this, 450), -1, ScaledPixels(this, 400)});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(options);
    layout->addLayout(search);
    layout->addWidget(FView, 1);
    layout->addWidget(FStatus);
}

void TFileViewPanel::Connect() {
    FReload.setSingleShot(true);
    connect(&FReload, &QTimer::timeout, this, Guarded([this] { OnReloadTimer(); }));
    connect(&FJob, &TBackgroundJob::Finished, this,
            Guarded([this](const QString& error) { OnJobFinished(error); }));
    // Jobs that only load or sort report no pass, so their progress is held back; PassProgress
    // goes out only between PassStarted and PassEnded.
    connect(&FJob, &TBackgroundJob::Progress, this, [this](int percent) {
        if (FDuplicatePass) emit PassProgress(percent);
    });
    auto reload = [this] { OptionsChanged(); };
    connect(FSearch, &QComboBox::editTextChanged, this, reload);
    // The two radio buttons exclude each other, so a switch either way toggles this one.
    // Connecting the other as well would ask for the reload twice.
    connect(FMatchPath, &QRadioButton::toggled, this, reload);
    connect(FMaxFiles, qOverload<int>(&QComboBox::currentIndexChanged), this, reload);
    connect(FShowFolders, &QCheckBox::toggled, this, reload);
    connect(FDupsOnly, &QCheckBox::toggled, this, reload);
    connect(FDups, qOverload<int>(&QComboBox::currentIndexChanged), this,
            Guarded([this] { OnDuplicateMethodChanged(); }));
    connect(FClear, &QPushButton::clicked, this, [this] {
        FSearch->SetText({});
        FSearch->setFocus();
    });
    connect(FSearch, &THistoryCombo::HistoryChanged, this, &TFileViewPanel::HistoryChanged);
    connect(FSync, &TTreeViewSync::SelectionChanged, this,
            Guarded([this] { UpdateSelectionTotals(); }));
    connect(FSync, &TTreeViewSync::FocusChanged, this,
            Guarded([this] { UpdateSelectionTotals(); }));
    // While the list is detached a worker may be writing to it, so the path is looked up only when
    // the model has a list; otherwise the panel is emptied.
    connect(FView, &TResultListView::HoveredNodeChanged, this, Guarded([this](TNodeId id) {
                FStatus->SetPanelText(
                    1, id != kNoNode && FModel->List() ? ToQString(FList.FullPath(id)) : QString());
            }));
    connect(FView, &TResultListView::SortRequested, this,
            Guarded([this](int column) { OnSortRequested(column); }));
    connect(FView, &TResultListView::FontHeightRequested, this,
            &TFileViewPanel::FontHeightRequested);
    // The node's source number leads to the store it came from, so the receiver gets the store
    // together with the path. An activation during a load is dropped.
    connect(FView, &TResultListView::FileActivated, this, Guarded([this](TNodeId id) {
                if (FModel->List())
                    emit OpenRequested(FList.Sources()[FList.Nodes().Node(id).Source].Store,
                                       FList.FullPath(id));
            }));
    // Typing in the list continues the search: with "rep" in the box, typing "o" there gives
    // "repo". The focus moves to the box so that the next keys land in it, and the caret goes to
    // the end without selecting the text, which the next key would replace.
    connect(FView, &TFileListView::TextTyped, this, [this](const QString& text) {
        FSearch->setFocus();
        FSearch->lineEdit()->setText(FSearch->Text() + text);
        FSearch->lineEdit()->end(false);
    });
    connect(FView, &QWidget::customContextMenuRequested, this,
            &TFileViewPanel::ContextMenuRequested);
    connect(&FDocument, &TResultDocument::AboutToChange, this,
            [this](TResultChange why) { OnAboutToChange(why); });
    // Other kinds of change do not start a load from here. After a clear the list stays empty
    // until a scan or a filter brings a new result.
    connect(&FDocument, &TResultDocument::Changed, this, Guarded([this](TResultChange why) {
        if (why == TResultChange::Scanned || why == TResultChange::Filtered) OnChanged();
    }));
    // A load asked for while the window held the tree still follows now.
    connect(&FDocument, &TResultDocument::ModeChanged, this, [this](TWindowMode mode) {
        if (mode != TWindowMode::Idle || !FReloadDeferred) return;
        FReloadDeferred = false;
        RequestLoad(0);
    });
}

// OnChanged skips the load while the page is not shown, and this makes up for it: an unloaded list
// is requested on the first activation after the change. A list already loaded is kept as it is.
void TFileViewPanel::SetActive(bool active) {
    FActive = active;
    if (!active) return;
    FSearch->setFocus();
    if (!FList.Loaded() && !FJob.Running()) RequestLoad(0);
}

int64_t TFileViewPanel::Limit() const {
    return FMaxFiles->currentData().toLongLong();
}

// A combo without a current entry reports -1, which the clamp turns into 0, no locating.
TDuplicateMethod TFileViewPanel::DuplicateMethod() const {
    return static_cast<TDuplicateMethod>(std::clamp(FDups->currentIndex(), 0, 2));
}

// Null covers three cases: the page is not the shown one, the list is detached, or a job is
// working on it. Callers must test for null and fetch it again after control returns to the event
// loop, since a load may have begun.
const TFileList* TFileViewPanel::ShownList() const {
    return FActive && FModel->List() && !FJob.Running() ? &FList : nullptr;
}

void TFileViewPanel::RefreshCells() {
    if (!FJob.Running()) FModel->RefreshCells();
    FView->viewport()->update();
}

// A load still running lists what is no longer asked for: it stops at once,
// and the list is loaded again once the changes have settled.
void TFileViewPanel::OptionsChanged() {
    if (FJob.Running()) FCancel = true;
    RequestLoad(kReloadDelay);
}

// Starting a timer that already runs replaces its delay: a request for 0 ms followed by one for
// 500 ms loads once, after 500 ms. Without a tree the request is dropped, not remembered.
void TFileViewPanel::RequestLoad(int delayMs) {
    if (!FDocument.Tree()) return;
    FReload.start(delayMs);
}

// A load still running is asked to stop; the timer comes back for the next.
void TFileViewPanel::OnReloadTimer() {
    if (!FDocument.Idle()) {  // the window holds the tree still: after it
        FReloadDeferred = true;
        return;
    }
    // The stopped job needs time to notice the flag, so this retries every 500 ms instead of
    // blocking the GUI thread. The load then reads the choices as they stand at that moment.
    if (FJob.Running()) {
        FCancel = true;
        FReload.start(kReloadDelay);
        return;
    }
    StartLoad();
}

// The rows belong to the former method, so they are removed at once instead of staying up for the
// reload delay. With a job running they are left alone, as the worker owns them; the model was
// already detached when that job began.
void TFileViewPanel::OnDuplicateMethodChanged() {
    const bool located = DuplicateMethod() != kDupNone;
    FDupsOnly->setEnabled(located);
    FView->ShowDuplicates(located);
    if (!FJob.Running()) {
        FModel->SetList(nullptr);
        FList.Clear();
        FStatus->SetPanelText(2, {});
    }
    OptionsChanged();
}

// Collects the choices on the GUI thread, because the worker may not read widgets.
TFileListOptions TFileViewPanel::Options() {
    TFileListOptions options;
    options.Limit = Limit();
    options.SearchText = FSearch->Text().toStdU16String();
    options.MatchPath = FMatchPath->isChecked();
    options.ShowFolders = FShowFolders->isChecked();
    options.Duplicates = DuplicateMethod();
    // The tick stays in the box when locating is turned off, so the enabled state is tested too; a
    // ticked but disabled box restricts nothing.
    options.DuplicatesOnly = FDupsOnly->isEnabled() && FDupsOnly->isChecked();
    options.Cancel = &FCancel;
    options.DuplicateProgress = [this](int percent) { FJob.ReportProgress(percent); };
    return options;
}

// Has to come before FJob.Start, with no job running: it takes the list from the model so that the
// view does not read rows being rewritten, and it resets the cancel flag, which would otherwise
// carry an earlier Cancel over to the new job.
void TFileViewPanel::Detach(const QString& status) {
    FModel->SetList(nullptr);
    FStatus->SetPanelText(0, {});
    FStatus->SetPanelText(2, status);
    FCancel = false;
}

void TFileViewPanel::StartLoad() {
    if (!FDocument.Tree() || !FDocument.Idle() || FJob.Running()) return;
    TNTFS_FILES_ARRAY& stores = FDocument.Result()->Session->Stores();
    const TDuplicateMethod method = DuplicateMethod();
    // Duplicates are located anew only if the first store holds the result of another method.
    // After locating by name and size, a changed search text loads without a pass, while choosing
    // name, size and date starts one.
    FDuplicatePass = method != kDupNone && stores.front()->DuplicatesLocatedMethod != method;
    if (FDuplicatePass)
        emit PassStarted(Tr("Duplicate Files:") + u' ' + Tr(kDuplicateMethods[method]) +
                         QStringLiteral("..."));
    Detach(Tr("Loading file list..."));
    const TFileListOptions options = Options();
    const std::vector<TViewSource> sources = FDocument.Tree()->Sources();
    // The sources and options are copied into the job, but the stores are only referenced. That is
    // why OnAboutToChange must stop the job before the document touches them.
    FJob.Start([this, &stores, sources, options] { FList.LoadFileList(stores, sources, options); });
    emit LoadingChanged(true);
    emit Loading();
}

// The two lists are announced by their labels' captions, without the colon.
void TFileViewPanel::NameCombos() {
    FMaxFiles->setAccessibleName(WithoutColon(Tr("Max files to display:")));
    FDups->setAccessibleName(WithoutColon(Tr("Duplicate Files:")));
}

void TFileViewPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    NameCombos();
    UpdateSelectionTotals();
    // During a load this panel shows the loading text and the list is the worker's, so the totals
    // are composed again only for a list on show; the end of the load writes them otherwise.
    if (ShownList()) FStatus->SetPanelText(2, FList.ListTotalsText(FFormat));
}

// Ends loads and sorts alike. An error is logged and the list is still attached, so the page does
// not stay in its loading state.
void TFileViewPanel::OnJobFinished(const QString& error) {
    if (!error.isEmpty()) WriteLogLine("Exception Message: " + error.toStdString());
    // The exchange clears the flag as it is read, so a pass is announced as ended once, whether it
    // ends here or in StopJob.
    if (std::exchange(FDuplicatePass, false)) emit PassEnded();
    emit LoadingChanged(false);
    FView->HoldPicture(false);
    if (!FDocument.Tree()) return;  // the result went meanwhile
    // The fragments come from the list just loaded and not from the search box, whose text may
    // have changed since the load began.
    FDelegate->SetFragments(SearchFragments(FList.Filters()));
    FList.FragmentsRebuilt();
    FModel->SetList(&FList);
    FView->ShowSortIndicator(FList.SortColumn(), FList.SortDescending());
    FStatus->SetPanelText(2, FList.ListTotalsText(FFormat));
    if (!FPendingSelection.empty()) {
        // The rows that were selected before a rescan, found by path.
        const std::unordered_set<std::u16string> wanted(FPendingSelection.begin(),
                                                        FPendingSelection.end());
        // Each row costs one lookup in the set, however many paths are wanted. A path no longer
        // listed is simply not selected, and the pending paths are dropped afterwards so that a
        // later load does not select them again.
        for (TNodeId id : FList.Nodes().Children(kRootNode))
            if (wanted.count(FList.FullPath(id))) FList.Nodes().SetSelected(id, true);
        FPendingSelection.clear();
        FSync->PushSelection();
    }
    if (!FPendingRecords.empty()) {
        for (TNodeId id : FList.Nodes().Children(kRootNode))
            if (FPendingRecords.count(FList.Nodes().Node(id).Record))
                FList.Nodes().SetSelected(id, true);
        FPendingRecords.clear();
        FSync->PushSelection();
    }
    UpdateSelectionTotals();
    emit Shown();
}

// Stops a running load and waits for it: the stores it reads are about to
// change or go.
void TFileViewPanel::StopJob() {
    FReload.stop();
    FCancel = true;
    // Read before Wait, since afterwards there is no telling whether a job was stopped.
    // LoadingChanged(false) must go out only for a job that had announced its start.
    const bool running = FJob.Running();
    FJob.Wait();
    if (std::exchange(FDuplicatePass, false)) emit PassEnded();
    if (running) emit LoadingChanged(false);
}

void TFileViewPanel::OnAboutToChange(TResultChange why) {
    // The rows selected before a rescan, a removal or the disk's changes
    // are selected again after it; the disk's changes leave the keyboard
    // where it is.
    FQuietChange = FDocument.ApplyingDiskChanges();
    // The paths are taken while the old list and tree still exist; after the clear below they
    // could not be composed. An empty folder tree is passed because only the file list's part of
    // the saved state is used.
    if (why == TResultChange::Cleared)
        FPendingSelection = FDocument.Tree() ? SaveViewState(TFolderTree(), FList).FileListSelected
                                             : std::vector<std::u16string>{};
    // The same stores: their records stay, and are found without a path.
    FPendingRecords.clear();
    // Quietly: the list stays on screen until it is loaded again.
    if (FQuietChange && FActive) FView->HoldPicture(true);
    // Records are matched by address, which holds only as long as the stores stay in place; for a
    // cleared result the paths above are used.
    if (FQuietChange || FDocument.Removing())
        for (TNodeId id : FList.Nodes().SelectedNodes())
            FPendingRecords.insert(FList.Nodes().Node(id).Record);
    StopJob();
    FModel->SetList(nullptr);
    FList.Clear();
    FList.InvalidateSortedLists();
    if (why != TResultChange::Cleared) return;
    FStatus->SetPanelText(0, {});
    FStatus->SetPanelText(2, {});
}

void TFileViewPanel::OnChanged() {
    // A page that is not shown only releases the held picture. Its list was emptied in
    // OnAboutToChange, so SetActive loads it later.
    if (!FActive || !FDocument.Tree()) return FView->HoldPicture(false);
    if (!std::exchange(FQuietChange, false)) FSearch->setFocus();
    RequestLoad(0);  // after a drawing the change may have started
}

void TFileViewPanel::OnSortRequested(int modelColumn) {
    if (FJob.Running() || !FModel->List() || !FDocument.Idle()) return;
    const TFileColumn column = TFileListModel::ColumnAt(modelColumn);
    const int64_t limit = Limit();
    // A limited list holds only the top rows of one order: with a limit of 1000, the 1000 largest
    // files are not the first 1000 by name, so sorting the rows at hand would give a wrong list.
    if (limit > 0) {
        // The top of the new order is fetched again.
        if (FList.HeaderClick(column, limit) == THeaderAction::Reload)
            RequestLoad(kHeaderReloadDelay);
        FView->ShowSortIndicator(FList.SortColumn(), FList.SortDescending());
        return;
    }
    // Every row is listed: they are sorted where they are, off this thread.
    Detach(Tr("Sorting file list..."));
    // The end of this job goes through OnJobFinished, which attaches the list and sets the sort
    // indicator, so neither is done here.
    FJob.Start([this, column] { FList.HeaderClick(column, 0); });
    emit LoadingChanged(true);
}

void TFileViewPanel::UpdateSelectionTotals() {
    if (FJob.Running() || !FModel->List()) {
        FStatus->SetPanelText(0, {});
        return;
    }
    FStatus->SetPanelText(0, FList.SelectionTotalsText(FFormat));
}

// --- settings ---

void TFileViewPanel::SetListLook(bool dragOut, bool alternateRows, bool horizontalLines) {
    FView->SetDragOut(dragOut);
    FDelegate->SetAlternateRows(alternateRows);
    FDelegate->SetHorizontalLines(horizontalLines);
    FView->viewport()->update();
}

void TFileViewPanel::ApplyState(const TWindowState& state, const TCommandLine& commandLine) {
    SetListLook(state.enabledragdrop, state.altrowcolors > 0, state.showhorizontallines > 0);
    ApplyHeaderColumns(FView->header(), state.fileColumns, kColumnWidths, Section,
                       {kFilePermissions, kFileOwner, kFileGroup});
    // A saved limit that is not among the entries, such as 500, is not found and gives -1, which
    // becomes entry 0, "ALL". A saved duplicate method of 7 becomes 2.
    FMaxFiles->setCurrentIndex(std::max(0, FMaxFiles->findData(state.maxfiles)));
    FDups->setCurrentIndex(std::clamp(state.dupmethod, 0, 2));
    (state.matchPath ? FMatchPath : FMatchName)->setChecked(true);
    FShowFolders->setChecked(state.stored.showFolders);
    // A saved sort column wins and is set descending, as only the column is saved. The command
    // line's order counts only when no column was saved, the option was given and its value names
    // a known order.
    if (state.filesSortColumn)
        FList.SetSort(static_cast<TFileColumn>(*state.filesSortColumn), true);
    else if (const auto sort = FileSortOfOption(commandLine.Integer("sortby"));
             commandLine.Given("sortby") && sort)
        FList.SetSort(sort->first, sort->second);
    FView->ShowSortIndicator(FList.SortColumn(), FList.SortDescending());
}

void TFileViewPanel::SaveState(TWindowState& state) const {
    ReadHeaderColumns(FView->header(), state.fileColumns, Section);
    state.searchHistory = FSearch->History();
    state.maxfiles = static_cast<int>(Limit());
    state.dupmethod = static_cast<int>(DuplicateMethod());
    state.matchPath = FMatchPath->isChecked();
    state.stored.showFolders = FShowFolders->isChecked();
    state.filesSortColumn = FList.SortColumn();
}

}  // namespace plenova
