// Removing the selected items from the disk: "Move to Trash" (Del)
// and "Delete (No undelete possible)" (Shift+Del), each asked first with
// the number and total size of what goes (No by default). Trashing renames
// on the GUI thread; what no trash can take is offered for permanent
// deletion; permanent deletion runs on a worker. Every failure is shown,
// and what is gone leaves the result at once (the document's RemoveItems).
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "engine/ntfs_files.h"
#include "gui/background_job.h"
#include "gui/result_document.h"
#include "gui/selected_items.h"
#include "shell/permanent_delete.h"
#include "views/size_format.h"

class QAction;
class QWidget;

namespace plenova {

class TItemRemoval : public QObject {
    Q_OBJECT
  public:
    TItemRemoval(TResultDocument& document, const TSizeFormat& format, QWidget& window);

    // actDeleteRecycle and actDeleteNoRecycle; their keys work where the
    // lists are given them (AttachTo), never in a text box.
    QAction* TrashAction() const { return FTrash; }
    QAction* DeleteAction() const { return FDelete; }
    // Where the items come from (the list that asked).
    void SetItemSource(TItemSource source) { FSource = std::move(source); }
    bool Busy() const { return FJob.Running(); }

    // The selected items of this machine's sources, asked first.
    void MoveToTrash();
    void DeletePermanently();

  signals:
    // What the last removal did, for the status line.
    void StatusText(const QString& text);

  private:
    using TItem = TSelectedItem;
    std::vector<TItem> Selected() const;
    bool Confirmed(const QString& question, const std::vector<TItem>& items) const;
    void StartDeleting(std::vector<TItem> items);
    void DeletingDone(const QString& error);
    // The items no longer on the disk leave the result.
    // done: the status once the result shows it ("Moved 2 items to the Trash.").
    void RemoveFromResult(const std::vector<TItem>& gone, const QString& done);
    void UpdateActions();

    TResultDocument& FDocument;
    const TSizeFormat& FFormat;
    QWidget& FWindow;
    QAction* FTrash = nullptr;
    QAction* FDelete = nullptr;
    TItemSource FSource;
    TBackgroundJob FJob;
    std::vector<TItem> FDeleting;                // read by the worker while it runs
    TDeleteReport FReport;                       // written by the worker while it runs
    QString FDoneText;                           // the status once the result shows the removal
    const TScanResult* FDeletingFrom = nullptr;  // the result the items were taken from
};

}  // namespace plenova
