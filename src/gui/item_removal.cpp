/*
 * Takes the items selected in a list off the disk, by trashing them or deleting them for good, and
 * then has the document drop their records. Trashing runs item by item inside the action's
 * handler, while permanent deletion hands its list to FJob and carries on in DeletingDone once the
 * job reports Finished. Items that no trash takes join the permanent path after a second question.
 * Both paths meet in RemoveFromResult, and the closing status text waits in FDoneText until the
 * document emits ItemsRemoved.
 */
#include "gui/item_removal.h"

#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QWidget>
#include <utility>

#include "engine/marked_text.h"
#include "engine/saturating.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"
#include "gui/selected_items.h"
#include "platform/invoking_user.h"
#include "shell/trash.h"

namespace plenova {

namespace {

// Kept untranslated here and passed through Tr at each use, so the message follows the language in
// force at that moment.
constexpr const char* kDeviceItemsStay = TrNoop(
    "Items of portable devices are not moved to the Trash or deleted from here: "
    "use the file manager (Explore Folder).");

}  // namespace

namespace {

// More failures than this are summed up in one line.
constexpr size_t kFailuresListed = 20;

// lstat looks at the entry itself, so a symbolic link whose target is missing still counts as
// present. With stat such a link would seem gone and lose its record while it is still on the
// disk.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

QString PathText(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), qsizetype(path.size()));
}

}  // namespace

// The window is the QObject parent, so this object and its two actions are destroyed with it. The
// document and the format are held by reference and must outlive it.
TItemRemoval::TItemRemoval(TResultDocument& document, const TSizeFormat& format, QWidget& window)
    : QObject(&window), FDocument(document), FFormat(format), FWindow(window) {
    FTrash = new QAction(Tr("Move to Trash"), this);
    FTrash->setObjectName(QStringLiteral("actDeleteRecycle"));
    FTrash->setShortcut(QKeySequence(Qt::Key_Delete));
    FDelete = new QAction(Tr("Delete (No undelete possible)"), this);
    FDelete->setObjectName(QStringLiteral("actDeleteNoRecycle"));
    FDelete->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    for (QAction* action : {FTrash, FDelete})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(FTrash, &QAction::triggered, this, Guarded([this] {
                // Shift held turns the trash into a permanent delete.
                if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
                    DeletePermanently();
                else
                    MoveToTrash();
            }));
    connect(FDelete, &QAction::triggered, this, Guarded([this] { DeletePermanently(); }));
    connect(&FJob, &TBackgroundJob::Finished, this,
            Guarded([this](const QString& error) { DeletingDone(error); }));
    connect(&FDocument, &TResultDocument::ModeChanged, this, [this] { UpdateActions(); });
    connect(&FDocument, &TResultDocument::Changed, this, [this] { UpdateActions(); });
    // std::exchange hands out the stored text and empties it, so the text of one removal is not
    // said again for a later one. An error takes the place of the text.
    connect(&FDocument, &TResultDocument::ItemsRemoved, this, [this](const QString& error) {
        emit StatusText(error.isEmpty() ? std::exchange(FDoneText, QString()) : error);
    });
    UpdateActions();
}

// Both actions need a tree, an idle document, no running job and at least one local source. The
// removal methods test isEnabled themselves, so this state is also what keeps a second deletion
// from starting while the worker still reads FDeleting. Whatever changes one of these conditions
// has to lead here.
void TItemRemoval::UpdateActions() {
    const TFolderTree* tree = FDocument.Tree();
    const bool any = tree && FDocument.Idle() && !FJob.Running() && HasLocalSources(*tree);
    FTrash->setEnabled(any);
    FDelete->setEnabled(any);
    // Why they are off when only a portable device was scanned.
    const QString why = tree && !any && HasItemSources(*tree) ? Tr(kDeviceItemsStay) : QString();
    FTrash->setStatusTip(why);
    FDelete->setStatusTip(why);
}

// The selected items of this machine; items of a portable device are said
// to stay (nothing here deletes on a device: the file manager does).
std::vector<TItemRemoval::TItem> TItemRemoval::Selected() const {
    // An unset item source and a missing tree both give an empty list, so the callers have only
    // that one case to test.
    std::vector<TItem> items = FSource && FDocument.Tree() ? FSource(false) : std::vector<TItem>{};
    // One message covers all the device items dropped, and the rest go on: of 5 selected items
    // with 2 on a device, 3 are returned after a single notice.
    if (std::erase_if(items, [](const TItem& item) { return item.device; }) > 0)
        MessageDlg(&FWindow, Tr(kDeviceItemsStay), TMsgDlgType::Information);
    return items;
}

// Only Yes gives true; every other answer counts as a refusal. The total is the sum of the given
// items' own sizes, so the second question, about refused items, shows the size of those alone.
bool TItemRemoval::Confirmed(const QString& question, const std::vector<TItem>& items) const {
    uint64_t size = 0;
    for (const TItem& item : items)
        AddSaturating(size, item.size);
    const QString text = question + QStringLiteral("\n\n") + Tr("Total Size") +
                         QStringLiteral(": ") + FormatSize(size, FFormat);
    return MessageDlg(&FWindow, text, TMsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::No) == QMessageBox::Yes;
}

// Shift is looked at twice: the handler of the action uses the modifiers of the last event Qt
// delivered, while this method queries the keys held at this moment.
void TItemRemoval::MoveToTrash() {
    if (!FTrash->isEnabled()) return;
    // Shift held as the menu's entry is chosen deletes instead (it asks so).
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) return DeletePermanently();
    const std::vector<TItem> items = Selected();
    if (items.empty()) return;
    const QString count = QString::number(items.size());
    if (!Confirmed(Tr("Move %1 items to the Trash?").arg(count), items)) return;
    // Run as root for a desktop user, the items go to that user's trash.
    const std::optional<TInvokingUser> invoking = InvokingUser();
    const TTrashUser user =
        invoking ? TrashUserFor(invoking->uid, invoking->gid) : CurrentTrashUser();
    std::vector<TItem> gone, refused;
    QStringList reasons;
    for (const TItem& item : items) {
        // The qualified name reaches the free function; unqualified, the lookup would stop at this
        // class's own MoveToTrash, which takes no arguments.
        const TTrashResult result = plenova::MoveToTrash(item.path, user);
        if (result.outcome != TTrashOutcome::NoTrash) {
            gone.push_back(item);  // trashed, or not there any more
            continue;
        }
        refused.push_back(item);
        reasons << PathText(item.path) + QStringLiteral(": ") +
                       QString::fromStdString(result.reason);
    }
    // Done before the question about the refused items, so what has already gone leaves the result
    // even when the user answers No.
    RemoveFromResult(gone, Tr("Moved %1 items to the Trash.").arg(gone.size()));
    if (refused.empty()) return;
    // Never a silent permanent delete: what no trash takes is asked about.
    const QString question =
        refused.size() == 1
            ? reasons.front() + QStringLiteral("\n\n") +
                  Tr("It cannot be moved to the Trash. Delete it permanently?")
            : QString::number(refused.size()) + u' ' +
                  Tr("items cannot be moved to the Trash. Delete them permanently?");
    // Goes straight to StartDeleting, because DeletePermanently would read the selection again,
    // including items already trashed, and ask once more.
    if (Confirmed(question, refused)) StartDeleting(std::move(refused));
}

void TItemRemoval::DeletePermanently() {
    if (!FDelete->isEnabled()) return;
    std::vector<TItem> items = Selected();
    if (items.empty()) return;
    const QString count = QString::number(items.size());
    if (!Confirmed(Tr("Permanently delete %1 items? This cannot be undone.").arg(count), items))
        return;
    StartDeleting(std::move(items));
}

// The members are filled before the job starts, because the worker then reads FDeleting and writes
// FReport without a lock. Until DeletingDone runs, nothing else may touch either of them, so no
// job may be running on entry.
void TItemRemoval::StartDeleting(std::vector<TItem> items) {
    FDeleting = std::move(items);
    FReport = {};
    // Remembered only to be compared in DeletingDone, never to be read through, as the document
    // may hold another result by then.
    FDeletingFrom = FDocument.Result();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    FJob.Start([this] {
        for (const TItem& item : FDeleting)
            plenova::DeletePermanently(item.path, FReport);
    });
    // Has to follow Start: it asks FJob.Running() and turns both actions off for the length of the
    // job.
    UpdateActions();
}

void TItemRemoval::DeletingDone(const QString& error) {
    // Override cursors form a stack, so this matches the one set in StartDeleting. It comes before
    // the warning, which would otherwise open under the busy cursor.
    QApplication::restoreOverrideCursor();
    // A result scanned meanwhile shows what is left already; its records
    // are not the ones collected.
    if (FDocument.Result() == FDeletingFrom) {
        // What is gone is decided by looking at the disk, not by the report: a folder deleted only
        // in part still exists and keeps its record, though some of its contents went.
        std::vector<TItem> gone;
        for (const TItem& item : FDeleting)
            if (!Exists(item.path)) gone.push_back(item);
        RemoveFromResult(gone, Tr("Deleted %1 items.").arg(gone.size()));
    }
    FDeleting.clear();
    UpdateActions();
    // Full success ends here without a dialog; its text reaches the status line through
    // ItemsRemoved.
    if (FReport.failures.empty() && error.isEmpty()) return;
    QString text = Tr("Deleted %1 items; %2 could not be deleted:")
                       .arg(FReport.deleted)
                       .arg(FReport.failures.size());
    // With 25 failures the first 20 are listed and a line with "…" stands for the other 5; with
    // exactly 20 there is no such line.
    for (size_t i = 0; i < FReport.failures.size() && i < kFailuresListed; ++i)
        text += u'\n' + PathText(FReport.failures[i].path) + QStringLiteral(": ") +
                QString::fromStdString(FReport.failures[i].reason);
    if (FReport.failures.size() > kFailuresListed) text += QStringLiteral("\n…");
    if (!error.isEmpty()) text += u'\n' + error;
    MessageDlg(&FWindow, text, TMsgDlgType::Warning);
}

// The store and record pointers must belong to the result the document holds now, which is why
// DeletingDone compares results before calling. The done text is kept only if RemoveItems returns
// true; otherwise FDoneText stays as it was.
void TItemRemoval::RemoveFromResult(const std::vector<TItem>& gone, const QString& done) {
    std::vector<std::pair<TNTFS_FILES*, PMFT_RECORD>> records;
    for (const TItem& item : gone)
        records.emplace_back(item.store, item.record);
    if (FDocument.RemoveItems(std::move(records))) FDoneText = done;
}

}  // namespace plenova
