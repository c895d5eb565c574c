/*
 * Holds the discovered entries in FEntries and shows them in the combo box in the same order, so a
 * combo index is also an entry index. Each refresh, rediscovery or language switch ends in Fill,
 * which rebuilds the box and announces the drive names. FQuiet is set while the program changes
 * the box, and the pick handler reports nothing during that time.
 */
#include "gui/target_list.h"

#include <QComboBox>
#include <algorithm>

#include "engine/diagnostic_log.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/interface_retranslation.h"

namespace plenova {

TTargetList::TTargetList(QComboBox& combo, const TConfiguration& config, QObject* parent)
    : QObject(parent), FCombo(combo), FConfig(config) {
    // Filled again after a language switch rather than translated item by item.
    MarkUserText(FCombo);
    // activated also fires when the user picks the entry that is already current, so the same
    // target can be picked again.
    connect(&FCombo, qOverload<int>(&QComboBox::activated), this, Guarded([this](int index) {
        if (!FQuiet && index >= 0 && size_t(index) < FEntries.size()) {
            FChosen = true;
            emit Picked(FEntries[size_t(index)]);
        }
    }));
}

namespace {

bool IsDriveEntry(const TTargetEntry& entry) {
    return entry.kind == DT_DRIVE || entry.kind == DT_NTFSDRIVE;
}

// "<Select Folder...>" and its kind: entries that run a command, whose text
// is the program's own and shown translated.
bool IsCommandEntry(const TTargetEntry& entry) {
    // The empty path tells a command from a real target of the same kind, whose text must stay as
    // it is.
    return entry.path.empty() && (entry.kind == DT_FOLDER || entry.kind == DT_MULTIPLE ||
                                  entry.kind == DT_MFTFILE || entry.kind == DT_CSVFILE);
}

}  // namespace

TDiscoveryInputs TTargetList::DiscoveryInputs() const {
    TDiscoveryInputs inputs;
    inputs.customFolders = FConfig.CustomFolders();
    return inputs;
}

void TTargetList::Refresh() {
    WriteLogLine("GetDrives Start");
    FEntries = RefreshTargetList(DiscoveryInputs());
    WriteLogLine("DoDrives Complete");
    Fill(static_cast<int>(DefaultTargetEntry(FEntries)));
}

void TTargetList::Retranslate() {
    // The index is read before Fill clears the box; the entries and their order stay the same, so
    // it still fits.
    Fill(FCombo.currentIndex());
}

void TTargetList::RefreshKeepSelection() {
    ApplyDiscovered(RefreshTargetList(DiscoveryInputs()));
}

bool TTargetList::ApplyDiscovered(std::vector<TTargetEntry> entries, bool selectArrived) {
    const TTargetEntry* selected = Selected();
    // The text is copied because Selected points into FEntries, which is replaced below. It is the
    // entry's own untranslated text, so a command entry matches in any language.
    const std::string text = selected ? selected->text : std::string();
    std::vector<std::string> before;
    for (const TTargetEntry& entry : FEntries)
        if (IsDriveEntry(entry)) before.push_back(entry.path);
    FEntries = std::move(entries);
    int keep = -1;
    for (size_t i = 0; i < FEntries.size() && keep < 0; ++i)
        if (FEntries[i].text == text) keep = static_cast<int>(i);
    int arrived = -1;
    for (size_t i = 0; i < FEntries.size() && arrived < 0 && selectArrived; ++i)
        if (IsDriveEntry(FEntries[i]) &&
            std::find(before.begin(), before.end(), FEntries[i].path) == before.end())
            arrived = static_cast<int>(i);
    // A new drive goes before the kept entry, and entry 0 is used when neither is found. With
    // drives "/" and "/home" before and "/", "/usb", "/home" now, selectArrived selects index 1.
    Fill(arrived >= 0 ? arrived : keep < 0 ? 0 : keep);
    return arrived >= 0;
}

void TTargetList::Fill(int select) {
    // The earlier value is put back afterwards rather than false, so a caller that is already
    // quiet stays so.
    const bool quiet = std::exchange(FQuiet, true);
    FCombo.clear();
    for (const TTargetEntry& entry : FEntries)
        FCombo.addItem(IsCommandEntry(entry) ? Tr(entry.text.c_str())
                                             : QString::fromStdString(entry.text));
    FCombo.setMaxVisibleItems(std::max<int>(26, static_cast<int>(FEntries.size())));
    // An index out of range falls back to the first entry.
    FCombo.setCurrentIndex(select >= 0 && select < FCombo.count() ? select : 0);
    FQuiet = quiet;
    // Source roots that are drives are named as the list names them.
    QStringList drives;
    for (const TTargetEntry& entry : FEntries)
        if (IsDriveEntry(entry)) drives << QString::fromStdString(entry.text);
    emit DrivesChanged(drives);
}

const TTargetEntry* TTargetList::Selected() const {
    const int index = FCombo.currentIndex();
    // Null when nothing is selected. The pointer holds only until FEntries is next replaced.
    return index >= 0 && size_t(index) < FEntries.size() ? &FEntries[size_t(index)] : nullptr;
}

void TTargetList::Select(int index) {
    FChosen = true;
    const bool quiet = std::exchange(FQuiet, true);
    FCombo.setCurrentIndex(index);
    FQuiet = quiet;
}

int TTargetList::EntryOfPath(const std::string& path) const {
    // Entries without a path are passed over, so an empty path finds nothing.
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (!FEntries[i].path.empty() && FEntries[i].path == path && IsDriveEntry(FEntries[i]))
            return static_cast<int>(i);
    return -1;
}

int TTargetList::EntryOfKind(TTargetKind kind) const {
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].kind == kind) return static_cast<int>(i);
    // A caller cannot tell this 0 from a match at the first entry without checking that entry's
    // kind.
    return 0;
}

}  // namespace plenova
