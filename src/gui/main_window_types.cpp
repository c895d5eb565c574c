// The file types beside the folder tree: totals by extension, the colour
// each has on the treemap, and selecting every file of one extension.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>

#include "gui/file_type_delegate.h"
#include "gui/file_type_list.h"
#include "gui/file_type_model.h"
#include "gui/folder_tree_view.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/main_window.h"
#include "gui/tree_view_sync.h"

namespace plenova {

// The delegate is given the model and the window's colours, so the model has to exist first. The
// view does not own its delegate; both helpers are children of the window.
QWidget* TfrmPlenovaMain::CreateFileTypeList(QWidget* parent) {
    vstExt = new TFileTypeList(parent);
    FTypeModel = new TFileTypeModel(FFormat, FIcons, this);
    FTypeDelegate = new TFileTypeDelegate(*FTypeModel, FColours, this);
    vstExt->setModel(FTypeModel);
    vstExt->setItemDelegate(FTypeDelegate);
    return vstExt;
}

void TfrmPlenovaMain::ConnectFileTypes() {
    QAction* show = Action("actShowFileTypes");
    connect(show, &QAction::toggled, this, [this](bool shown) { vstExt->setVisible(shown); });
    connect(vstExt, &TFileTypeList::SortRequested, this, Guarded([this](int column) {
                // A click that changes no order leaves the indicator as it is.
                if (!FTypeModel->HeaderClick(column)) return;
                ShowFileTypeSort();
                vstExt->viewport()->update();
            }));
    connect(vstExt, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& pos) { ShowFileTypeMenu(pos); }));
}

void TfrmPlenovaMain::ShowFileTypeSort() {
    const TFileTypeView& view = FTypeModel->View();
    // The view's sort column is translated to the model's numbering, which the header uses.
    vstExt->ShowSortIndicatorAt(TFileTypeModel::ModelColumnOf(view.SortColumn()),
                                view.SortDescending());
}

void TfrmPlenovaMain::LoadFileTypes() {
    if (!FResult) {
        FTypeModel->Clear();
        return;
    }
    // CanDrawTreemap asks for twelve top extensions, so this has to run before the first drawing
    // of a new result. Without a result only the list is emptied and the colours stay.
    FColours.SetTop12(FResult->Summary.ExtSizesTop12);
    FTypeModel->Load(FResult->Summary);
    ShowFileTypeSort();
}

void TfrmPlenovaMain::ShowFileTypeMenu(const QPoint& pos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmFileTypes"));
    const QModelIndex index = vstExt->indexAt(pos);
    if (index.isValid()) {
        // A right click does not rely on the earlier selection: the row under the mouse becomes
        // the only one selected.
        vstExt->selectionModel()->select(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Copied, so that the menu entry does not depend on the row staying where it is.
        const QString extension = FTypeModel->Row(index.row()).Extension;
        menu.addAction(Tr("Select"), this,
                       Guarded([this, extension] { SelectFilesOfExtension(extension); }));
        menu.addAction(Action("actExportFileTypes"));
    }
    menu.addAction(Action("actShowFileTypes"));
    menu.exec(vstExt->viewport()->mapToGlobal(pos));
}

void TfrmPlenovaMain::SelectFilesOfExtension(const QString& extension) {
    TFolderTree* tree = Tree();
    if (!tree || FScanInProgress || FBusy != TBusy::None) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tree->SelectFilesOfExtension(extension.toStdU16String());
    // UpdateTreeSelectionTotals adds a focused node to an empty selection. With no focus, an
    // extension that matches nothing leaves the selection empty.
    tree->Nodes().SetFocused(kNoNode);
    FTreeSync->PushSelection();
    UpdateTreeSelectionTotals();
    QApplication::restoreOverrideCursor();
}

}  // namespace plenova
