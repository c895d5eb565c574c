// The target list (cbDrive) and the Select commands.
#include <QComboBox>

#include "engine/diagnostic_log.h"
#include "gui/folder_tree_model.h"
#include "gui/gui_text.h"
#include "gui/history_combo.h"
#include "gui/main_window.h"
#include "gui/select_multiple_dialog.h"

namespace plenova {

// Keeps FTargets and cbDrive in step: row i of the combo stands for FTargets[i], which
// SelectedEntry and the index lookups rely on. Both refresh methods rebuild FTargets and go
// through FillTargetCombo, one selecting the default entry, the other the entry shown before.
// Picks and Select commands end in actScanExecute. FTargetListBusy is set while code changes the
// combo, so that OnTargetPicked doesn't take the change for a pick.
void TfrmPlenovaMain::RefreshTargetList() {
    WriteLogLine("GetDrives Start");
    TDiscoveryInputs inputs;
    inputs.customFolders = FConfig.CustomFolders();
    FTargets = plenova::RefreshTargetList(inputs);
    cbFileSearch->SetHistory(FConfig.History(THistory::Search));
    cbFilterInclude->SetHistory(FConfig.History(THistory::FilterInclude));
    cbFilterExclude->SetHistory(FConfig.History(THistory::FilterExclude));
    WriteLogLine("DoDrives Complete");
    FillTargetCombo(static_cast<int>(DefaultTargetEntry(FTargets)));
}

void TfrmPlenovaMain::FillTargetCombo(int select) {
    // The earlier value is put back instead of false, so a caller that has set the flag itself
    // keeps it.
    const bool busy = FTargetListBusy;
    FTargetListBusy = true;
    cbDrive->clear();
    for (const TTargetEntry& entry : FTargets)
        cbDrive->addItem(QString::fromStdString(entry.text));
    cbDrive->setMaxVisibleItems(std::max<int>(26, static_cast<int>(FTargets.size())));
    // An index outside the list, such as -1, falls back to the first entry.
    cbDrive->setCurrentIndex(select >= 0 && select < cbDrive->count() ? select : 0);
    FTargetListBusy = busy;
    // The drive list names source roots that are drives.
    QStringList drives;
    for (const TTargetEntry& entry : FTargets)
        if (entry.kind == DT_DRIVE || entry.kind == DT_NTFSDRIVE)
            drives << QString::fromStdString(entry.text);
    FTreeModel->SetDrives(drives);
}

void TfrmPlenovaMain::RefreshTargetListKeepSelection() {
    const TTargetEntry* selected = SelectedEntry();
    // Copied before FTargets is replaced, as selected points into it. The entry is found again by
    // text because its position may have changed.
    const std::string text = selected ? selected->text : std::string();
    TDiscoveryInputs inputs;
    inputs.customFolders = FConfig.CustomFolders();
    FTargets = plenova::RefreshTargetList(inputs);
    int keep = -1;
    for (size_t i = 0; i < FTargets.size(); ++i)
        if (FTargets[i].text == text) keep = static_cast<int>(i);
    FillTargetCombo(keep < 0 ? 0 : keep);
}

// Null when nothing is selected. The pointer holds until FTargets is next rebuilt.
const TTargetEntry* TfrmPlenovaMain::SelectedEntry() const {
    const int index = cbDrive->currentIndex();
    return index >= 0 && size_t(index) < FTargets.size() ? &FTargets[size_t(index)] : nullptr;
}

// Finds drive entries by exact comparison: /mnt/data matches neither /mnt/data/ nor a folder below
// it. Gives -1 if there is none.
int TfrmPlenovaMain::EntryOfPath(const std::string& path) const {
    for (size_t i = 0; i < FTargets.size(); ++i)
        if (!FTargets[i].path.empty() && FTargets[i].path == path &&
            (FTargets[i].kind == DT_DRIVE || FTargets[i].kind == DT_NTFSDRIVE))
            return static_cast<int>(i);
    return -1;
}

// Falls back to 0, not -1, so the result can go straight to setCurrentIndex.
int TfrmPlenovaMain::EntryOfKind(TTargetKind kind) const {
    for (size_t i = 0; i < FTargets.size(); ++i)
        if (FTargets[i].kind == kind) return static_cast<int>(i);
    return 0;
}

// A pick by the user scans at once for the command entries, else when
// "Auto scan after making selection" is on.
void TfrmPlenovaMain::OnTargetPicked(int index) {
    if (FTargetListBusy || index < 0 || size_t(index) >= FTargets.size()) return;
    const TTargetEntry& entry = FTargets[size_t(index)];
    // A leading '<' in the text marks a command entry; rfind from position 0 tests just the start.
    const bool command = entry.text.rfind('<', 0) == 0;
    if (command || Action("actAutoScan")->isChecked()) actScanExecute(TInitiator::ScanButton);
}

// Acts like a pick of that entry but scans whatever the auto scan setting is. The flag silences
// OnTargetPicked, so the scan is requested once.
void TfrmPlenovaMain::SelectCommandEntry(TTargetKind kind) {
    if (FScanInProgress) return;
    FTargetListBusy = true;
    cbDrive->setCurrentIndex(EntryOfKind(kind));
    FTargetListBusy = false;
    actScanExecute(TInitiator::ScanButton);
}

}  // namespace plenova
