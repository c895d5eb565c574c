#include "gui/target_list.h"

#include <QComboBox>

#include "engine/diagnostic_log.h"
#include "gui/guarded.h"

namespace plenova {

TTargetList::TTargetList(QComboBox& combo, const TConfiguration& config, QObject* parent)
    : QObject(parent), FCombo(combo), FConfig(config) {
    connect(&FCombo, qOverload<int>(&QComboBox::activated), this, Guarded([this](int index) {
        if (!FQuiet && index >= 0 && size_t(index) < FEntries.size())
            emit Picked(FEntries[size_t(index)]);
    }));
}

void TTargetList::Refresh() {
    WriteLogLine("GetDrives Start");
    TDiscoveryInputs inputs;
    inputs.customFolders = FConfig.CustomFolders();
    FEntries = RefreshTargetList(inputs);
    WriteLogLine("DoDrives Complete");
    Fill(static_cast<int>(DefaultTargetEntry(FEntries)));
}

void TTargetList::RefreshKeepSelection() {
    const TTargetEntry* selected = Selected();
    const std::string text = selected ? selected->text : std::string();
    TDiscoveryInputs inputs;
    inputs.customFolders = FConfig.CustomFolders();
    FEntries = RefreshTargetList(inputs);
    int keep = -1;
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].text == text) keep = static_cast<int>(i);
    Fill(keep < 0 ? 0 : keep);
}

void TTargetList::Fill(int select) {
    const bool quiet = std::exchange(FQuiet, true);
    FCombo.clear();
    for (const TTargetEntry& entry : FEntries)
        FCombo.addItem(QString::fromStdString(entry.text));
    FCombo.setMaxVisibleItems(std::max<int>(26, static_cast<int>(FEntries.size())));
    FCombo.setCurrentIndex(select >= 0 && select < FCombo.count() ? select : 0);
    FQuiet = quiet;
    // Source roots that are drives are named as the list names them.
    QStringList drives;
    for (const TTargetEntry& entry : FEntries)
        if (entry.kind == DT_DRIVE || entry.kind == DT_NTFSDRIVE)
            drives << QString::fromStdString(entry.text);
    emit DrivesChanged(drives);
}

const TTargetEntry* TTargetList::Selected() const {
    const int index = FCombo.currentIndex();
    return index >= 0 && size_t(index) < FEntries.size() ? &FEntries[size_t(index)] : nullptr;
}

void TTargetList::Select(int index) {
    const bool quiet = std::exchange(FQuiet, true);
    FCombo.setCurrentIndex(index);
    FQuiet = quiet;
}

int TTargetList::EntryOfPath(const std::string& path) const {
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (!FEntries[i].path.empty() && FEntries[i].path == path &&
            (FEntries[i].kind == DT_DRIVE || FEntries[i].kind == DT_NTFSDRIVE))
            return static_cast<int>(i);
    return -1;
}

int TTargetList::EntryOfKind(TTargetKind kind) const {
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].kind == kind) return static_cast<int>(i);
    return 0;
}

}  // namespace plenova
