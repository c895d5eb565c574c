// Settings at start and close, and "Reset Configuration to default values":
// the window restores what is its own (placement, page, display unit, list
// font, splitters) and has each panel restore and save its part.
#include <QAction>
#include <QActionGroup>
#include <QSplitter>
#include <QTabWidget>

#include "app/elevation.h"
#include "engine/diagnostic_log.h"
#include "gui/catalogue_translator.h"
#include "gui/detached_process.h"
#include "gui/elevation_panel.h"
#include "gui/file_list_view.h"
#include "gui/file_manager_menus_option.h"
#include "gui/file_type_list.h"
#include "gui/file_types_panel.h"
#include "gui/file_view_panel.h"
#include "gui/filter_panel.h"
#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/gui_text.h"
#include "gui/history_combo.h"
#include "gui/item_commands.h"
#include "gui/main_window.h"
#include "gui/message_dialog.h"
#include "gui/top_panel.h"
#include "gui/tree_page.h"
#include "gui/treemap_panel.h"
#include "gui/update_panel.h"

namespace plenova {

namespace {

// Moves settings between FConfig, FState and the widgets. ApplyRestoredState fills FState from the
// configuration and the command line and hands it to the panels; CurrentWindowState gathers the
// values back for SaveSettings. SaveHistories writes the box histories on their own. These saves
// end in FlushConfiguration, which reports a failed write. ResetConfiguration starts a new process
// instead of resetting widgets, so this window must not save on its way out.
constexpr int kDefaultWidth = 1100, kDefaultHeight = 760;

}  // namespace

// Needs the actions, pages and panels to exist, since it writes into them. FState is filled first
// because the panels read their part from it.
void TfrmPlenovaMain::ApplyRestoredState() {
    FState = RestoreWindowState(FConfig, FStart.commandLine);
    const TCommandLine& cl = FStart.commandLine;
    const TStoredProperties& stored = FState.stored;
    FFormat.unit = stored.displayUnit;
    // The enum value is the index into the group, so the actions must stand in the order of the
    // display units.
    FActions.displayUnits->actions()[static_cast<int>(stored.displayUnit)]->setChecked(true);
    FActions.autoScan->setChecked(stored.autoScan);
    FFormat.TreeDecimals = FState.decimalplaces;
    FItems->SetDoubleClickOpens(FState.enabledoubleclickopen);
    FTreePage->ApplyState(FState, cl);
    FFileView->ApplyState(FState, cl);
    FFilter->ApplyState(FState);
    FUpdate->ApplyState(FState);
    FElevation->ApplyState(FState);
    FFontHeight = FState.fontheight;
    TreePanel().View().SetFontHeight(FFontHeight);
    FFileView->View().SetFontHeight(FFontHeight);
    // Read after SetFontHeight, so that the stored row height goes with the font height now in
    // use.
    FConfig.Ini().WriteInteger(kMainSection, "rowheight4", TreePanel().Delegate().RowHeight());
    FPages->setCurrentIndex(FState.pageindex);  // 0 Tree View, 1 File View, 2 About
    // The hex text comes from CurrentWindowState. If it is empty or Qt rejects it, the size is
    // taken from formWidth and formHeight, or from 1100 by 760 where these aren't stored.
    const QByteArray geometry = QByteArray::fromHex(QByteArray::fromStdString(FState.geometry));
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(ScaledPixels(this, FState.formWidth.value_or(kDefaultWidth)),
               ScaledPixels(this, FState.formHeight.value_or(kDefaultHeight)));
    // The last step of restoring: the daily update check (asynchronous).
    FUpdate->CheckForUpdates(false, false);
}

// Works on a copy of FState, so fields that neither this method nor a panel sets are saved as they
// were read. FState itself doesn't change.
TWindowState TfrmPlenovaMain::CurrentWindowState() {
    TWindowState state = FState;
    state.stored.displayUnit = FFormat.unit;
    state.stored.autoScan = FActions.autoScan->isChecked();
    FTreePage->SaveState(state);
    FFileView->SaveState(state);
    FFilter->SaveState(state);
    FUpdate->SaveState(state);
    FElevation->SaveState(state);
    state.pageindex = FPages->currentIndex();
    state.geometry = saveGeometry().toHex().toStdString();
    // Sizes are stored for 96 dpi: 1650 pixels at 144 dpi give 1650 * 96 / 144 = 1100. Multiplying
    // first keeps the precision of the integer division, and max keeps the divisor from being 0.
    state.formWidth = width() * 96 / std::max(1, logicalDpiX());
    state.formHeight = height() * 96 / std::max(1, logicalDpiY());
    state.fontheight = FFontHeight;
    state.windowsContextMenu = FMenusOption->Checked();
    // Without a chosen language the value read at start stays in the state.
    if (InterfaceLanguageChosen()) state.language = CurrentInterfaceLanguage();
    return state;
}

// The histories of the search and filter boxes, saved at once.
void TfrmPlenovaMain::SaveHistories() {
    // Kept in FState as well, because CurrentWindowState starts from it and would otherwise begin
    // with the older histories.
    FState.searchHistory = FFileView->Search().History();
    FState.includeHistory = FFilter->IncludeHistory();
    FState.excludeHistory = FFilter->ExcludeHistory();
    FConfig.SaveHistories(FState.searchHistory, FState.includeHistory, FState.excludeHistory);
    FlushConfiguration();
}

void TfrmPlenovaMain::SaveSettings() {
    // A read-only configuration is left alone, without a message.
    if (FConfig.ReadOnly()) return;
    SaveWindowState(FConfig, CurrentWindowState());
    FConfig.Ini().WriteInteger(kMainSection, "fontheight4", FFontHeight);
    FlushConfiguration();
}

// A std::exception from the write ends here, so a failed save doesn't break off what the caller is
// doing, be it closing or preparing a scan of several targets.
void TfrmPlenovaMain::FlushConfiguration() {
    try {
        FConfig.Flush();
    } catch (const std::exception& e) {
        const QString text =
            Tr("Settings could not be saved:") + u' ' + QString::fromLocal8Bit(e.what());
        WriteLogLine(text.toStdString());
        // While closing the status line is gone with the window: a message says it.
        if (FRun.closing)
            MessageDlg(this, text, TMsgDlgType::Warning);
        else
            FTop->SetStatus(text);
    }
}

// Asks first, then resets the stored configuration and restarts. An error from the reset is shown
// before the restart goes on.
void TfrmPlenovaMain::ResetConfiguration() {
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
    // Must come before close(): saving on the way out would write this window's old settings over
    // the defaults.
    FRun.saveOnClose = false;
    close();
}

}  // namespace plenova
