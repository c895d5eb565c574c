/*
 * Sets up a tree view as a flat list with whole-row selection and forwards header clicks as
 * SortRequested. It does not sort by itself: the receiver sorts the model and then calls
 * ShowSortIndicatorAt.
 */
#include "gui/file_type_list.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "gui/gui_text.h"

namespace plenova {

TFileTypeList::TFileTypeList(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("vstExt"));
    setAccessibleName(Tr("File types"));
    setRootIsDecorated(false);
    // Lets the view measure one row for all, which holds only while every row has the same height.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(true);
    header()->setMinimumSectionSize(25);
    connect(header(), &QHeaderView::sectionClicked, this, &TFileTypeList::SortRequested);
}

void TFileTypeList::ShowSortIndicatorAt(int modelColumn, bool descending) {
    header()->setSortIndicator(modelColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFileTypeList::keyPressEvent(QKeyEvent* event) {
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    // Ctrl with the keypad's plus or minus is accepted and dropped, so neither the tree view nor a
    // parent widget acts on the press. Without Ctrl, or from the main keyboard, the keys pass
    // through.
    if (keypad && ctrl && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

}  // namespace plenova
