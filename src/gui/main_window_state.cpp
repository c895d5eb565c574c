// Settings at start and close, and "Reset Configuration to default values".
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>

#include "app/elevation.h"
#include "engine/diagnostic_log.h"
#include "gui/detached_process.h"
#include "gui/file_list_delegate.h"
#include "gui/file_list_model.h"
#include "gui/file_list_view.h"
#include "gui/file_type_list.h"
#include "gui/file_type_model.h"
#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_view.h"
#include "gui/gui_text.h"
#include "gui/history_combo.h"
#include "gui/main_window.h"
#include "gui/message_dialog.h"
#include "views/sort_option.h"

namespace plenova {

namespace {

constexpr int kDefaultWidth = 1100, kDefaultHeight = 760;

// Design widths of the tree's columns by column index.
constexpr int kTreeColumnWidths[kTreeColumnCount] = {320, 110, 90, 70, 150, 70, 70, 70, 90};
// The file list's by TFileColumn: name, percent, size, modified, attributes,
// allocated, path, dup count, dup size.
constexpr int kFileColumnWidths[kFileColumnCount] = {220, 110, 90, 150, 70, 90, 380, 80, 90};
// The file types' by TFileTypeColumn: type, size, files, percent, extension,
// swatch (always 25), allocated.
constexpr int kTypeColumnWidths[kTypeColumnCount] = {140, 70, 60, 90, 80, 25, 70};
constexpr int kSwatchWidth = 25;

// Widths and positions are kept by the list's own column numbers; its model
// lists the columns in their design positions.
template <size_t N, class ModelColumnOf>
void ApplyHeaderColumns(QHeaderView* header, const std::array<TColumnState, N>& columns,
                        const int (&designWidths)[N], ModelColumnOf modelColumnOf,
                        const QWidget* screen) {
    std::vector<std::pair<int, int>> order;  // (position, model column)
    for (size_t i = 0; i < N; ++i) {
        const TColumnState& c = columns[i];
        const int section = modelColumnOf(static_cast<int>(i));
        header->resizeSection(section,
                              c.width > 0 ? c.width : ScaledPixels(screen, designWidths[i]));
        order.push_back({c.position >= 0 && c.position < int(N) ? c.position : section, section});
    }
    std::stable_sort(order.begin(), order.end());
    for (size_t position = 0; position < N; ++position)
        header->moveSection(header->visualIndex(order[position].second), int(position));
}

template <size_t N, class ModelColumnOf>
void ReadHeaderColumns(const QHeaderView* header, std::array<TColumnState, N>& columns,
                       ModelColumnOf modelColumnOf) {
    for (size_t i = 0; i < N; ++i) {
        const int section = modelColumnOf(static_cast<int>(i));
        columns[i] = {header->sectionSize(section), header->visualIndex(section)};
    }
}

int TreeSection(int column) {
    return TFolderTreeModel::ModelColumnOf(static_cast<TTreeColumn>(column));
}
int FileSection(int column) {
    return TFileListModel::ModelColumnOf(static_cast<TFileColumn>(column));
}
int TypeSection(int column) {
    return TFileTypeModel::ModelColumnOf(static_cast<TFileTypeColumn>(column));
}

}  // namespace

void TfrmPlenovaMain::ApplyRestoredState() {
    FState = RestoreWindowState(FConfig, FStart.commandLine);
    const TStoredProperties& stored = FState.stored;
    FFormat.unit = stored.displayUnit;
    FDisplayUnits->actions()[static_cast<int>(stored.displayUnit)]->setChecked(true);
    Action("actAutoScan")->setChecked(stored.autoScan);
    FFormat.TreeDecimals = FState.decimalplaces;
    FEnableDragDrop = FState.enabledragdrop;
    FEnableDoubleClickOpen = FState.enabledoubleclickopen;
    for (TResultListView* list : std::initializer_list<TResultListView*>{vst, vstFiles})
        list->SetDragOut(FEnableDragDrop);
    for (TListDelegate* d : std::initializer_list<TListDelegate*>{FTreeDelegate, FFileDelegate}) {
        d->SetAlternateRows(FState.altrowcolors > 0);
        d->SetHorizontalLines(FState.showhorizontallines > 0);
    }
    FFontHeight = FState.fontheight;
    SetListFontHeight(FFontHeight);
    FConfig.Ini().WriteInteger(kMainSection, "rowheight4", FTreeDelegate->RowHeight());
    ApplyHeaderColumns(vst->header(), FState.treeColumns, kTreeColumnWidths, TreeSection, this);
    ApplyHeaderColumns(vstFiles->header(), FState.fileColumns, kFileColumnWidths, FileSection,
                       this);
    ApplyFileViewState();
    ApplyFileTypesState();
    ApplyTreemapState();
    cbFilterInclude->SetText(QString::fromStdString(FState.filterInclude));
    cbFilterExclude->SetText(QString::fromStdString(FState.filterExclude));
    (FState.matchPathFilter ? rbMatchPathFilter : rbMatchFilenameFilter)->setChecked(true);
    Action("actFilterScanResults")->setChecked(FState.filterscanresults);
    panFilter->setVisible(FState.filterscanresults);
    PageControl1->setCurrentIndex(FState.pageindex);  // 0 Tree View, 1 File View, 2 About
    const int sortby = FStart.commandLine.Integer("sortby");
    const bool sortGiven = FStart.commandLine.Given("sortby");
    if (FState.treeSortColumn) {
        FTreeSortColumn = static_cast<TTreeColumn>(*FState.treeSortColumn);
        FTreeSortDescending = true;
    } else if (const auto sort = TreeSortOfOption(sortby); sortGiven && sort) {
        std::tie(FTreeSortColumn, FTreeSortDescending) = *sort;
    }
    if (FState.filesSortColumn) {
        FFileList.SetSort(static_cast<TFileColumn>(*FState.filesSortColumn), true);
    } else if (const auto sort = FileSortOfOption(sortby); sortGiven && sort) {
        FFileList.SetSort(sort->first, sort->second);
    }
    vstFiles->ShowSortIndicator(FFileList.SortColumn(), FFileList.SortDescending());
    vst->ShowSortIndicator(FTreeSortColumn, FTreeSortDescending);
    const QByteArray geometry = QByteArray::fromHex(QByteArray::fromStdString(FState.geometry));
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(ScaledPixels(this, FState.formWidth.value_or(kDefaultWidth)),
               ScaledPixels(this, FState.formHeight.value_or(kDefaultHeight)));
}

// The file types: shown or not, the pane's width, columns (the swatch's
// always 25 pixels), the order.
void TfrmPlenovaMain::ApplyFileTypesState() {
    Action("actShowFileTypes")->setChecked(FState.showfiletypes);
    vstExt->setVisible(FState.showfiletypes);
    ApplyHeaderColumns(vstExt->header(), FState.typeColumns, kTypeColumnWidths, TypeSection, this);
    vstExt->header()->resizeSection(TypeSection(kTypeSwatch), ScaledPixels(this, kSwatchWidth));
    const int extWidth = std::max(100, FState.stored.extWidth);
    splExt->setSizes({std::max(200, width() - extWidth), extWidth});
    if (FState.typesSortColumn)
        FTypeModel->SetSort(static_cast<TFileTypeColumn>(*FState.typesSortColumn), true);
    else if (FStart.commandLine.Given("sortbyfiletypes")) {
        const int option = FStart.commandLine.Integer("sortbyfiletypes");
        if (option == 0) FTypeModel->SetSort(kTypeDescription, false);
        if (option == 1) FTypeModel->SetSort(kTypeSize, true);
        if (option == 2) FTypeModel->SetSort(kTypeAllocated, true);
    }
    ShowFileTypeSort();
}

// The treemap panel: shown or not, its height, what it shows.
void TfrmPlenovaMain::ApplyTreemapState() {
    const TStoredProperties& stored = FState.stored;
    const std::pair<const char*, bool> options[] = {
        {"actShowAllocatedSize", stored.showAllocatedSize},
        {"actShowFreeSpace", stored.showFreeSpace},
        {"actShowTreemapFilenames", stored.showTreemapFilenames}};
    for (const auto& [name, checked] : options) {
        const QSignalBlocker quiet(Action(name));
        Action(name)->setChecked(checked);
    }
    {
        const QSignalBlocker quiet(Action("actShowTreemap"));
        Action("actShowTreemap")->setChecked(FState.showtreemap);
    }
    panTreemap->setVisible(FState.showtreemap);
    const int height = std::max(ScaledPixels(this, 30), FState.stored.treemapHeight);
    splTreemap->setSizes({std::max(ScaledPixels(this, 90), this->height() - height), height});
    UpdateZoomButtons();
}

// The File View page's choices: limit, duplicates, match mode, folders.
void TfrmPlenovaMain::ApplyFileViewState() {
    cbMaxFiles->setCurrentIndex(std::max(0, cbMaxFiles->findData(FState.maxfiles)));
    cbDups->setCurrentIndex(std::clamp(FState.dupmethod, 0, 2));
    (FState.matchPath ? rbMatchPath : rbMatchFilename)->setChecked(true);
    cbShowFolders->setChecked(FState.stored.showFolders);
}

TWindowState TfrmPlenovaMain::CurrentWindowState() {
    TWindowState state = FState;
    TStoredProperties& stored = state.stored;
    stored.displayUnit = FFormat.unit;
    stored.autoScan = Action("actAutoScan")->isChecked();
    ReadHeaderColumns(vst->header(), state.treeColumns, TreeSection);
    ReadHeaderColumns(vstFiles->header(), state.fileColumns, FileSection);
    ReadHeaderColumns(vstExt->header(), state.typeColumns, TypeSection);
    state.showfiletypes = Action("actShowFileTypes")->isChecked();
    state.showtreemap = Action("actShowTreemap")->isChecked();
    std::copy_n(FColours.tm_pallete.begin(), state.colours.size(), state.colours.begin());
    stored.showAllocatedSize = Action("actShowAllocatedSize")->isChecked();
    stored.showFreeSpace = Action("actShowFreeSpace")->isChecked();
    stored.showTreemapFilenames = Action("actShowTreemapFilenames")->isChecked();
    if (panTreemap->isVisible()) stored.treemapHeight = panTreemap->height();
    if (vstExt->isVisible()) stored.extWidth = vstExt->width();
    state.typesSortColumn = FTypeModel->View().SortColumn();
    state.filterInclude = cbFilterInclude->Text().toStdString();
    state.filterExclude = cbFilterExclude->Text().toStdString();
    state.matchPathFilter = rbMatchPathFilter->isChecked();
    state.filterscanresults = Action("actFilterScanResults")->isChecked();
    state.searchHistory = cbFileSearch->History();
    state.includeHistory = cbFilterInclude->History();
    state.excludeHistory = cbFilterExclude->History();
    state.maxfiles = static_cast<int>(FileLimit());
    state.dupmethod = static_cast<int>(DuplicateMethod());
    state.matchPath = rbMatchPath->isChecked();
    stored.showFolders = cbShowFolders->isChecked();
    state.filesSortColumn = FFileList.SortColumn();
    state.pageindex = PageControl1->currentIndex();
    state.geometry = saveGeometry().toHex().toStdString();
    state.formWidth = width() * 96 / std::max(1, logicalDpiX());
    state.formHeight = height() * 96 / std::max(1, logicalDpiY());
    state.treeSortColumn = FTreeSortColumn;
    state.fontheight = FFontHeight;
    return state;
}

void TfrmPlenovaMain::SaveSettings() {
    if (FConfig.ReadOnly()) return;
    SaveWindowState(FConfig, CurrentWindowState());
    FConfig.Ini().WriteInteger(kMainSection, "fontheight4", FFontHeight);
    FlushConfiguration();
}

void TfrmPlenovaMain::FlushConfiguration() {
    try {
        FConfig.Flush();
    } catch (const std::exception& e) {
        const QString text =
            Tr("Settings could not be saved:") + u' ' + QString::fromLocal8Bit(e.what());
        WriteLogLine(text.toStdString());
        // While closing the status line is gone with the window: a message says it.
        if (FClosing)
            MessageDlg(this, text, TMsgDlgType::Warning);
        else
            lblStatus->setText(text);
    }
}

void TfrmPlenovaMain::actResetConfigExecute() {
    if (MessageDlg(this, Tr("Reset Configuration to default values") + u'?',
                   TMsgDlgType::Confirmation,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const std::string error = FConfig.ResetConfiguration();
    if (!error.empty()) MessageDlg(this, QString::fromStdString(error), TMsgDlgType::Error);
    // A fresh process with the same arguments starts from the defaults.
    QStringList arguments;
    for (const std::string& a : FStart.commandLine.Arguments())
        arguments << QString::fromStdString(a);
    WriteLogLine("Restarting");
    StartDetached(QString::fromStdString(SelfExecutable()), arguments);
    FSaveOnClose = false;
    close();
}

}  // namespace plenova
