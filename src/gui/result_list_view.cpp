/*
 * Shows a node list whose rows and header take their height from one font, and turns header, wheel
 * and mouse input into signals for the list's owner. SetNodeModel has to come before
 * SetFontHeight, because the row height goes to the delegate held at that moment. Ctrl + wheel
 * only asks for a new height; nothing changes until SetFontHeight is called. HoldPicture and
 * paintEvent share one pixmap, which replaces the normal painting while it is set.
 */
#include "gui/result_list_view.h"

#include <QPainter>

#include <QHeaderView>
#include <QKeyEvent>
#include <QWheelEvent>

#include "gui/column_menu.h"
#include "gui/list_delegate.h"
#include "gui/node_item_model.h"

namespace plenova {

namespace {

constexpr int kMinFontHeight = 11;
constexpr int kMaxFontHeight = 50;

}  // namespace

int ScaledPixels(const QWidget* widget, int pixelsAt96) {
    // Adding 48, half of 96, rounds to the nearest pixel: 11 at 144 dpi gives (1584 + 48) / 96 =
    // 17. Without a widget the length comes back unchanged.
    const int dpi = widget ? widget->logicalDpiY() : 96;
    return (pixelsAt96 * dpi + 48) / 96;
}

TResultListView::TResultListView(const QString& objectName, const QString& accessibleName,
                                 QWidget* parent)
    : QTreeView(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDragDropMode(QAbstractItemView::DragOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TResultListView::SortRequested);
    OfferColumnMenu(header(), 0);
}

void TResultListView::SetNodeModel(TNodeItemModel* model, TListDelegate* delegate) {
    FModel = model;
    FDelegate = delegate;
    // Neither setModel nor setItemDelegate takes ownership, so both objects must live as long as
    // the view uses them.
    setModel(model);
    setItemDelegate(delegate);
}

void TResultListView::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    QWindow* window = this->window()->windowHandle();
    // A view can be shown many times and each connect would add another handler, so a window
    // already watched is left alone.
    if (!window || window == FWatchedWindow) return;
    FWatchedWindow = window;
    connect(window, &QWindow::screenChanged, this, [this] {
        const QFont now = font();
        // The pixel size is compared first, so a move between screens of equal dpi costs no new
        // layout.
        if (now.pixelSize() != ScaledPixels(this, FFontHeight)) SetFontHeight(FFontHeight);
    });
}

void TResultListView::SetFontHeight(int height) {
    FFontHeight = std::clamp(height, kMinFontHeight, kMaxFontHeight);
    QFont listFont = font();
    listFont.setPixelSize(ScaledPixels(this, FFontHeight));
    setFont(listFont);
    header()->setFont(listFont);
    const int rowHeight = QFontMetrics(listFont).height() + 7;
    // The delegate needs the new height before doItemsLayout below, which takes the row height
    // from it.
    if (FDelegate) FDelegate->SetRowHeight(rowHeight);
    header()->setMinimumHeight(rowHeight);
    // Uniform rows: the view asks the delegate once and keeps the answer.
    if (model()) {
        QTreeView::setUniformRowHeights(false);
        QTreeView::setUniformRowHeights(true);
        doItemsLayout();
    }
}

void TResultListView::ShowSortIndicatorAt(int modelColumn, bool descending) {
    header()->setSortIndicator(modelColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TResultListView::HoldPicture(bool hold) {
    // A null pixmap means nothing is held, so a second hold keeps the first picture. The grab
    // paints through paintEvent while FHeldPicture is still null and therefore captures the real
    // rows.
    if (hold == !FHeldPicture.isNull()) return;
    FHeldPicture = hold ? viewport()->grab() : QPixmap();
    viewport()->update();
}

void TResultListView::paintEvent(QPaintEvent* event) {
    if (FHeldPicture.isNull()) return QTreeView::paintEvent(event);
    QPainter painter(viewport());
    painter.drawPixmap(0, 0, FHeldPicture);
}

void TResultListView::ShowNode(TNodeId id) {
    if (!FModel) return;
    const QModelIndex index = FModel->IndexOf(id);
    if (index.isValid()) scrollTo(index);
}

bool TResultListView::SharedKey(QKeyEvent* event) {
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    if (keypad && ctrl && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        event->accept();  // the list's own column sizing is not wanted
        return true;
    }
    return false;
}

void TResultListView::keyPressEvent(QKeyEvent* event) {
    if (!SharedKey(event)) QTreeView::keyPressEvent(event);
}

void TResultListView::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) == 0) {
        QTreeView::wheelEvent(event);
        return;
    }
    // One wheel notch is 120 units: 240 at height 12 asks for 14, and at 49 for 50 because of the
    // clamp. The event is accepted even when no step results, so Ctrl + wheel does not scroll the
    // list.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        const int height = std::clamp(FFontHeight + steps, kMinFontHeight, kMaxFontHeight);
        if (height != FFontHeight) emit FontHeightRequested(height);
    }
    event->accept();
}

void TResultListView::SetHovered(TNodeId id) {
    // Mouse moves arrive far more often than the node under them changes; only a change is
    // signalled.
    if (id == FHovered) return;
    FHovered = id;
    emit HoveredNodeChanged(id);
}

void TResultListView::mouseMoveEvent(QMouseEvent* event) {
    QTreeView::mouseMoveEvent(event);
    SetHovered(TNodeItemModel::NodeOf(indexAt(event->position().toPoint())));
}

void TResultListView::leaveEvent(QEvent* event) {
    QTreeView::leaveEvent(event);
    SetHovered(kNoNode);
}

void TResultListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Children hang on column 0, so that column is tested whichever one was clicked. A file
    // returns before the base class sees the click; a folder, even an empty one, goes on to it.
    if (index.isValid() && FModel && !model()->hasChildren(index.siblingAtColumn(0))) {
        const TNodeId id = TNodeItemModel::NodeOf(index);
        if (!IsFolder(id)) {
            emit FileActivated(id);
            return;
        }
    }
    QTreeView::mouseDoubleClickEvent(event);
}

}  // namespace plenova
