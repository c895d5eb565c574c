// Settings at start and close, and "Reset Configuration to default values".
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>

#include "app/elevation.h"
#include "engine/diagnostic_log.h"
#include "gui/detached_process.h"
#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_view.h"
#include "gui/gui_text.h"
#include "gui/main_window.h"
#include "gui/message_dialog.h"

namespace plenova {

namespace {

constexpr int kPageTree = 0;
constexpr int kPageAbout = 2;  // stored page numbers: 0 Tree View, 1 File View, 2 About
constexpr int kDefaultWidth = 1100, kDefaultHeight = 760;

// The folder tree's first-click direction and column for the sortby option.
std::pair<TTreeColumn, bool> SortOfOption(int sortby) {
    switch (sortby) {
        case 0:
            return {kTreeFolder, false};
        case 1:
            return {kTreeSize, true};
        case 3:
            return {kTreeModified, true};
        default:
            return {kTreeAllocated, true};
    }
}

// Design widths of the tree's columns by column index.
constexpr int kTreeColumnWidths[kTreeColumnCount] = {320, 110, 90, 70, 150, 70, 70, 70, 90};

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
    vst->SetDragOut(FEnableDragDrop);
    FTreeDelegate->SetAlternateRows(FState.altrowcolors > 0);
    FTreeDelegate->SetHorizontalLines(FState.showhorizontallines > 0);
    FFontHeight = FState.fontheight;
    vst->SetFontHeight(FFontHeight);
    FConfig.Ini().WriteInteger(kMainSection, "rowheight4", FTreeDelegate->RowHeight());
    ApplyColumns();
    PageControl1->setCurrentIndex(FState.pageindex == kPageAbout ? 1 : kPageTree);
    if (FState.treeSortColumn) {
        FTreeSortColumn = static_cast<TTreeColumn>(*FState.treeSortColumn);
        FTreeSortDescending = true;
    } else if (FStart.commandLine.Given("sortby")) {
        std::tie(FTreeSortColumn, FTreeSortDescending) =
            SortOfOption(FStart.commandLine.Integer("sortby"));
    }
    vst->ShowSortIndicator(FTreeSortColumn, FTreeSortDescending);
    const QByteArray geometry = QByteArray::fromHex(QByteArray::fromStdString(FState.geometry));
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(ScaledPixels(this, FState.formWidth.value_or(kDefaultWidth)),
               ScaledPixels(this, FState.formHeight.value_or(kDefaultHeight)));
}

// Widths and positions are kept by the tree's column numbers; the model
// lists the columns in their design positions.
void TfrmPlenovaMain::ApplyColumns() {
    QHeaderView* header = vst->header();
    std::vector<std::pair<int, int>> order;  // (position, model column)
    for (int i = 0; i < kTreeColumnCount; ++i) {
        const TColumnState& c = FState.treeColumns[size_t(i)];
        const int section = TFolderTreeModel::ModelColumnOf(static_cast<TTreeColumn>(i));
        header->resizeSection(section,
                              c.width > 0 ? c.width : ScaledPixels(this, kTreeColumnWidths[i]));
        order.push_back(
            {c.position >= 0 && c.position < kTreeColumnCount ? c.position : section, section});
    }
    std::stable_sort(order.begin(), order.end());
    for (int position = 0; position < kTreeColumnCount; ++position)
        header->moveSection(header->visualIndex(order[size_t(position)].second), position);
}

TWindowState TfrmPlenovaMain::CurrentWindowState() {
    TWindowState state = FState;
    TStoredProperties& stored = state.stored;
    stored.displayUnit = FFormat.unit;
    stored.autoScan = Action("actAutoScan")->isChecked();
    const QHeaderView* header = vst->header();
    for (int i = 0; i < kTreeColumnCount; ++i) {
        const int section = TFolderTreeModel::ModelColumnOf(static_cast<TTreeColumn>(i));
        state.treeColumns[size_t(i)] = {header->sectionSize(section), header->visualIndex(section)};
    }
    state.pageindex = PageControl1->currentIndex() == 1 ? kPageAbout : kPageTree;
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
    try {
        FConfig.Flush();
    } catch (const std::exception& e) {
        WriteLogLine(std::string("Cannot save the configuration: ") + e.what());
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
