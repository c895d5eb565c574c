#include "gui/folder_tree_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QWheelEvent>

#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_model.h"
#include "gui/gui_text.h"

namespace plenova {

namespace {

constexpr int kMinFontHeight = 11;
constexpr int kMaxFontHeight = 50;

}  // namespace

int ScaledPixels(const QWidget* widget, int pixelsAt96) {
    const int dpi = widget ? widget->logicalDpiY() : 96;
    return (pixelsAt96 * dpi + 48) / 96;
}

TFolderTreeView::TFolderTreeView(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("vst"));
    setAccessibleName(Tr("Folder tree"));
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setMouseTracking(true);
    setExpandsOnDoubleClick(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDragDropMode(QAbstractItemView::DragOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TFolderTreeView::SortRequested);
}

void TFolderTreeView::SetFolderModel(TFolderTreeModel* model, TFolderTreeDelegate* delegate) {
    FModel = model;
    FDelegate = delegate;
    setModel(model);
    setItemDelegate(delegate);
}

void TFolderTreeView::SetFontHeight(int height) {
    FFontHeight = std::clamp(height, kMinFontHeight, kMaxFontHeight);
    QFont listFont = font();
    listFont.setPixelSize(ScaledPixels(this, FFontHeight));
    setFont(listFont);
    header()->setFont(listFont);
    const int rowHeight = QFontMetrics(listFont).height() + 7;
    if (FDelegate) FDelegate->SetRowHeight(rowHeight);
    header()->setMinimumHeight(rowHeight);
    // Uniform rows: the view asks the delegate once and keeps the answer.
    if (model()) {
        QTreeView::setUniformRowHeights(false);
        QTreeView::setUniformRowHeights(true);
        doItemsLayout();
    }
}

void TFolderTreeView::ShowSortIndicator(TTreeColumn column, bool descending) {
    header()->setSortIndicator(TFolderTreeModel::ModelColumnOf(column),
                               descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFolderTreeView::ShowNode(TNodeId id) {
    if (!FModel) return;
    const QModelIndex index = FModel->IndexOf(id);
    if (!index.isValid()) return;
    scrollTo(index);
}

void TFolderTreeView::SetDragOut(bool enabled) {
    setDragEnabled(enabled);
}

void TFolderTreeView::selectAll() {
    if (!FModel || !FModel->Tree() || !selectionModel()) return;
    const TFolderTree& tree = *FModel->Tree();
    const int lastColumn = FModel->columnCount() - 1;
    QItemSelection selection;
    // The shown rows are the children of the root and of every expanded
    // node below it; only built nodes can be expanded.
    tree.Nodes().Walk(kRootNode, [&](TNodeId id) {
        if (id != kRootNode && !tree.Nodes().Node(id).IsExpanded()) return false;
        const int rows = static_cast<int>(tree.ChildCount(id));
        if (rows == 0) return true;
        const QModelIndex parent = FModel->IndexOf(id);
        selection.append(QItemSelectionRange(FModel->index(0, 0, parent),
                                             FModel->index(rows - 1, lastColumn, parent)));
        return true;
    });
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TFolderTreeView::ExpandEveryFolder() {
    if (!FModel || !FModel->Tree()) return;
    const TFolderTree& tree = *FModel->Tree();
    // While a layout is pending, expand() only records the row: the view is
    // laid out once at the end.
    scheduleDelayedItemsLayout();
    tree.Walk(kRootNode, [&](TNodeId id) {
        if (id != kRootNode && tree.HasChildren(id)) expand(FModel->IndexOf(id));
        return true;
    });
    executeDelayedItemsLayout();
}

void TFolderTreeView::keyPressEvent(QKeyEvent* event) {
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    if (keypad && !ctrl && event->key() == Qt::Key_Slash) {
        emit SelectParentKey();
        return;
    }
    if (keypad && !ctrl && event->key() == Qt::Key_Asterisk) {
        emit ReselectChildKey();
        return;
    }
    if (keypad && ctrl && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        event->accept();  // the list's own column sizing is not wanted
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TFolderTreeView::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) == 0) {
        QTreeView::wheelEvent(event);
        return;
    }
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        const int height = std::clamp(FFontHeight + steps, kMinFontHeight, kMaxFontHeight);
        if (height != FFontHeight) emit FontHeightRequested(height);
    }
    event->accept();
}

void TFolderTreeView::SetHovered(TNodeId id) {
    if (id == FHovered) return;
    FHovered = id;
    emit HoveredNodeChanged(id);
}

void TFolderTreeView::mouseMoveEvent(QMouseEvent* event) {
    QTreeView::mouseMoveEvent(event);
    SetHovered(TFolderTreeModel::NodeOf(indexAt(event->position().toPoint())));
}

void TFolderTreeView::leaveEvent(QEvent* event) {
    QTreeView::leaveEvent(event);
    SetHovered(kNoNode);
}

void TFolderTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && FModel && !model()->hasChildren(index.siblingAtColumn(0))) {
        const TNodeId id = TFolderTreeModel::NodeOf(index);
        if (!FModel->Tree()->Record(id).IsFolder()) {
            emit FileActivated(id);
            return;
        }
    }
    QTreeView::mouseDoubleClickEvent(event);
}

}  // namespace plenova
