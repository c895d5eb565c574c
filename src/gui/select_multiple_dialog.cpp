/*
 * Keeps the rows of a check list and FEntries in step, so that row n of the widget always
 * describes FEntries[n]; adding, removing and reloading rows therefore change both together.
 * LoadList fills the rows, and Rows joins each entry with its check mark for CheckedEntries and
 * for the overlap test in TryAccept. User folders added or removed here reach the configuration
 * only when TryAccept passes that test; Cancel writes nothing. Mouse clicks pass through a press
 * and click pair that share FPressedItem, which must not outlive its item.
 */
#include "gui/select_multiple_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

#include "engine/diagnostic_log.h"
#include "gui/file_dialogs.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"

namespace plenova {

namespace {

// The kinds that may become a row; target list entries of another kind, such as DT_MULTIPLE or
// DT_CSVFILE, are skipped by LoadList.
bool Selectable(TTargetKind kind) {
    return kind == DT_DRIVE || kind == DT_NTFSDRIVE || kind == DT_SUBST || kind == DT_NETWORK ||
           kind == DT_USERFOLDER || kind == DT_MTPDEVICE;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(caption);
    return button;
}

}  // namespace

TfrmSelectMultiple::TfrmSelectMultiple(TConfiguration& config, QWidget* parent)
    : QDialog(parent), FConfig(config) {
    setObjectName(QStringLiteral("frmSelectMultiple"));
    setWindowTitle(Tr("Select Multiple"));
    setAccessibleName(Tr("Select Multiple"));
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("lbTargets"));
    FList->setAccessibleName(Tr("Targets to scan together"));
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(Tr("Select All"), this, [this] { SetAllChecked(true); });
        menu.addAction(Tr("Select None"), this, [this] { SetAllChecked(false); });
        menu.exec(FList->viewport()->mapToGlobal(pos));
    });
    // A click anywhere on a row toggles it; a click on the check box, which
    // toggles it by itself, toggles it once.
    connect(FList, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        // The state is taken at the press, before the check box can react to the release, so the
        // click handler can tell whether the box has already changed.
        FPressedItem = item;
        FPressedState = item->checkState();
    });
    connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Pressed while unchecked and still unchecked at the click means the text was hit, so the
        // row is toggled here. Already checked at the click means the box did it, and a second
        // toggle would undo that.
        if (item == FPressedItem && item->checkState() == FPressedState)
            item->setCheckState(FPressedState == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        FPressedItem = nullptr;
    });

    auto* add = NewButton(this, "btnAddFolder", Tr("Add Folder") + QStringLiteral("..."));
    auto* remove = NewButton(this, "btnRemoveFolder", Tr("Remove Folder") + QStringLiteral("..."));
    auto* all = NewButton(this, "btnSelectAll", Tr("Select All"));
    auto* none = NewButton(this, "btnSelectNone", Tr("Select None"));
    connect(add, &QPushButton::clicked, this, &TfrmSelectMultiple::ChooseFolder);
    // With no current row this passes -1, which RemoveFolder ignores.
    connect(remove, &QPushButton::clicked, this, [this] { RemoveFolder(FList->currentRow()); });
    connect(all, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    connect(none, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    // OK goes through TryAccept rather than straight to accept, so overlapping rows keep the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { TryAccept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add, remove, all, none})
        side->addWidget(b);
    side->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(FList, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(560, 420);
}

// Constructing the item with FList as parent appends it, and the entry goes to the end of
// FEntries, which keeps the two indexes equal.
void TfrmSelectMultiple::AddRow(const TTargetEntry& entry, bool checked) {
    auto* item = new QListWidgetItem(QString::fromStdString(entry.text), FList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    FEntries.push_back(entry);
}

void TfrmSelectMultiple::LoadList(const std::vector<TTargetEntry>& targets) {
    // The checked texts are collected first, since clearing the list loses the check marks.
    std::set<std::string> checked;
    for (const TTargetEntry& entry : CheckedEntries())
        checked.insert(entry.text);
    // Clearing deletes the items, so a remembered press would point at freed memory.
    FPressedItem = nullptr;
    FList->clear();
    FEntries.clear();
    // The first entry of a text wins: a configured folder that the targets already list gets no
    // second row.
    std::set<std::string> listed;
    for (const TTargetEntry& entry : targets)
        if (Selectable(entry.kind) && listed.insert(entry.text).second)
            AddRow(entry, checked.count(entry.text) > 0);
    for (const std::string& folder : FConfig.CustomFolders())
        if (listed.insert(folder).second)
            AddRow({folder, DT_USERFOLDER, folder}, checked.count(folder) > 0);
}

std::vector<TMultipleRow> TfrmSelectMultiple::Rows() const {
    std::vector<TMultipleRow> rows;
    for (int i = 0; i < FList->count(); ++i)
        rows.push_back({FEntries[size_t(i)], FList->item(i)->checkState() == Qt::Checked});
    return rows;
}

std::vector<TTargetEntry> TfrmSelectMultiple::CheckedEntries() const {
    std::vector<TTargetEntry> entries;
    for (const TMultipleRow& row : Rows())
        if (row.checked) entries.push_back(row.entry);
    return entries;
}

void TfrmSelectMultiple::SetChecked(int row, bool checked) {
    // Qt returns null for a row out of range, so such a call changes nothing.
    if (QListWidgetItem* item = FList->item(row))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmSelectMultiple::SetAllChecked(bool checked) {
    for (int i = 0; i < FList->count(); ++i)
        SetChecked(i, checked);
}

// Text and path are both the folder, the same form LoadList gives configured folders, so its check
// mark is found again by text.
void TfrmSelectMultiple::AddFolder(const std::string& path) {
    if (!path.empty()) AddRow({path, DT_USERFOLDER, path}, false);
}

void TfrmSelectMultiple::ChooseFolder() {
    // The namespace is needed because this method's own name hides the free function. An empty
    // result adds no row.
    const QString folder = plenova::ChooseFolder(this, {});
    if (!folder.isEmpty()) AddFolder(folder.toStdString());
}

void TfrmSelectMultiple::RemoveFolder(int row) {
    if (row < 0 || row >= FList->count() || FEntries[size_t(row)].kind != DT_USERFOLDER) return;
    FPressedItem = nullptr;
    // takeItem hands the item over to the caller, so it is deleted here. Removing row 1 of 4 moves
    // rows 2 and 3 to 1 and 2, and the erase below shifts FEntries in the same way.
    delete FList->takeItem(row);
    FEntries.erase(FEntries.begin() + row);
}

bool TfrmSelectMultiple::TryAccept() {
    size_t offending = 0;
    const std::string warning = OverlapWarning(Rows(), offending, TrUtf8);
    if (!warning.empty()) {
        MessageDlg(this, QString::fromStdString(warning), TMsgDlgType::Warning);
        // The index counts in Rows(), which is also the list's row, so the row the warning is
        // about becomes the current one.
        FList->setCurrentRow(static_cast<int>(offending));
        return false;
    }
    SaveUserFolders();
    accept();
    return true;
}

void TfrmSelectMultiple::SaveUserFolders() {
    TIniFile& ini = FConfig.Ini();
    // The section is emptied first, or fewer folders than before would leave old keys behind:
    // going from three to two would keep CustomFolder3.
    ini.EraseSection(kCustomFoldersSection);
    int count = 0;
    for (const TTargetEntry& entry : FEntries)
        if (entry.kind == DT_USERFOLDER)
            ini.Write(kCustomFoldersSection, "CustomFolder" + std::to_string(++count), entry.path);
    // Keys count from 1, so the final count is also the last key's number; no user folders leaves
    // just a count of 0. Unchecked folders are saved too.
    ini.WriteInteger(kCustomFoldersSection, "NumCustomFolders", count);
}

}  // namespace plenova
