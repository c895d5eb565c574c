/*
 * Adds to the shared result list what the file list needs: columns named by TFileColumn, the
 * duplicates display and typing that leads to a search. Columns are translated to model positions
 * before the header is touched, and FModel is kept beside the base class's model so that IsFolder
 * can read records.
 */
#include "gui/file_list_view.h"

#include <QKeyEvent>

#include "gui/file_list_delegate.h"
#include "gui/file_list_model.h"
#include "gui/gui_text.h"

namespace plenova {

TFileListView::TFileListView(QWidget* parent)
    : TResultListView(QStringLiteral("vstFiles"), Tr("File list"), parent) {
    setRootIsDecorated(false);
    setItemsExpandable(true);
}

void TFileListView::SetFileModel(TFileListModel* model, TFileListDelegate* delegate) {
    FModel = model;
    SetNodeModel(model, delegate);
}

void TFileListView::ShowSortIndicator(TFileColumn column, bool descending) {
    ShowSortIndicatorAt(TFileListModel::ModelColumnOf(column), descending);
}

void TFileListView::ShowDuplicates(bool shown) {
    setRootIsDecorated(shown);
    for (const TFileColumn column : {kFileDupCount, kFileDupSize})
        setColumnHidden(TFileListModel::ModelColumnOf(column), !shown);
}

bool TFileListView::IsFolder(TNodeId id) const {
    return FModel && FModel->List() && FModel->List()->Record(id).IsFolder();
}

void TFileListView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = event->text();
    // Shift is not in the mask, so capitals count as typed text. Chords and keys without printable
    // text, such as the arrows, go on to the base class.
    if ((event->modifiers() & chord) == 0 && !text.isEmpty() && text.front().isPrint()) {
        emit TextTyped(text);
        return;
    }
    TResultListView::keyPressEvent(event);
}

}  // namespace plenova
