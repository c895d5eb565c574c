#include "gui/treemap_widget.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace plenova {

namespace {

constexpr int kSettleMs = 100;
const QColor kSelectedOutline(255, 255, 255);
const QColor kHoverOutline(0xB0, 0xB0, 0xB0);

}  // namespace

TTreemapWidget::TTreemapWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pbTreemap"));
    setAccessibleName(tr("Treemap"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(1);
    FSettle.setSingleShot(true);
    FSettle.setInterval(kSettleMs);
    connect(&FSettle, &QTimer::timeout, this, &TTreemapWidget::SizeSettled);
}

void TTreemapWidget::SetDrawing(TTreemapResult drawing) {
    FImage = std::move(drawing.Image);
    FPixmap = QPixmap::fromImage(FImage);
    FTiles = std::move(drawing.Tiles);
    FFreeSpace = std::move(drawing.FreeSpaceRect);
    FHovered = kNoNode;
    FMarked.clear();
    update();
}

void TTreemapWidget::ClearDrawing() {
    FImage = QImage();
    FPixmap = QPixmap();
    FTiles.Clear();
    FFreeSpace.clear();
    FHovered = kNoNode;
    FMarked.clear();
    update();
}

QImage TTreemapWidget::TakeImage() {
    return std::exchange(FImage, QImage());
}

void TTreemapWidget::SetHovered(TNodeId node) {
    if (node == FHovered) return;
    // Only the two outlines change: the rest of the drawing stays as it is.
    const QRect before = OutlineOf(FHovered);
    FHovered = node;
    const QRect after = OutlineOf(FHovered);
    if (before.isValid()) update(before.adjusted(-2, -2, 2, 2));
    if (after.isValid()) update(after.adjusted(-2, -2, 2, 2));
}

void TTreemapWidget::SetMarked(std::vector<TNodeId> nodes) {
    FMarked = std::move(nodes);
    update();
}

// The tile's truncated rectangle, as the outline covers it; invalid when
// the node has no tile in the drawing.
QRect TTreemapWidget::OutlineOf(TNodeId node) const {
    if (node == kNoNode || !FTiles.Has(node)) return {};
    const TTileRect& t = FTiles.Tile(node);
    const int left = static_cast<int>(std::trunc(t.x));
    const int top = static_cast<int>(std::trunc(t.y));
    const int right = static_cast<int>(std::trunc(t.x + t.width));
    const int bottom = static_cast<int>(std::trunc(t.y + t.height));
    if (right <= left || bottom <= top) return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TTreemapWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    if (FPixmap.isNull()) {
        painter.fillRect(area, palette().window());
        return;
    }
    painter.drawPixmap(area.topLeft(), FPixmap, area);
    // Between a resize and the drawing that follows it.
    const QRegion outside = QRegion(area) - QRegion(FPixmap.rect());
    for (const QRect& r : outside)
        painter.fillRect(r, palette().window());
    PaintOutlines(painter);
}

void TTreemapWidget::PaintOutlines(QPainter& painter) const {
    painter.setBrush(Qt::NoBrush);
    if (FSelected) {
        QPen pen(kSelectedOutline, 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        for (const TNodeId node : FSelected())
            if (const QRect r = OutlineOf(node); r.isValid()) painter.drawRect(r);
    }
    const int dpiWidth = std::max(1, 2 * logicalDpiX() / 96);
    for (const TNodeId node : FMarked) {
        const QRect r = OutlineOf(node);
        if (!r.isValid()) continue;
        // A thick outline would cover a narrow tile whole.
        const int width = dpiWidth * 2 >= r.width() ? 1 : dpiWidth;
        painter.setPen(QPen(Qt::red, width));
        painter.drawRect(r);
    }
    if (const QRect r = OutlineOf(FHovered); r.isValid()) {
        painter.setPen(QPen(kHoverOutline, 1));
        painter.drawRect(r);
    }
}

void TTreemapWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FSettle.start();  // every further change of size starts the wait again
}

void TTreemapWidget::mousePressEvent(QMouseEvent* event) {
    emit Pressed(event->position().toPoint(), event->button(), event->modifiers());
}

void TTreemapWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DoubleClicked(event->position().toPoint());
}

void TTreemapWidget::mouseMoveEvent(QMouseEvent* event) {
    emit Moved(event->position().toPoint());
}

void TTreemapWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit Left();
}

void TTreemapWidget::contextMenuEvent(QContextMenuEvent* event) {
    emit ContextMenuAt(event->pos(), event->globalPos());
    event->accept();
}

}  // namespace plenova
