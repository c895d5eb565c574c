#include "gui/treemap_widget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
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
    // In the Tab order: the arrows move between tiles.
    setFocusPolicy(Qt::StrongFocus);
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
    // The drawing is made in the screen's pixels; tiles stay in those.
    FScale = devicePixelRatioF();
    FPixmap.setDevicePixelRatio(FScale);
    FTiles = std::move(drawing.Tiles);
    FFreeSpace = std::move(drawing.FreeSpaceRect);
    FHovered = kNoTile;
    FMarked.clear();
    update();
}

void TTreemapWidget::ClearDrawing() {
    FImage = QImage();
    FPixmap = QPixmap();
    FScale = 1;
    FTiles.Clear();
    FFreeSpace.clear();
    FHovered = kNoTile;
    FMarked.clear();
    FSelected.clear();
    update();
}

QImage TTreemapWidget::TakeImage() {
    return std::exchange(FImage, QImage());
}

TTreemapTiles TTreemapWidget::TakeTiles() {
    return std::exchange(FTiles, TTreemapTiles());
}

void TTreemapWidget::SetHovered(TTileIndex tile) {
    if (tile == FHovered) return;
    // Only the two outlines change: the rest of the drawing stays as it is.
    const QRect before = ToWidget(OutlineOf(FHovered));
    FHovered = tile;
    const QRect after = ToWidget(OutlineOf(FHovered));
    if (before.isValid()) update(before.adjusted(-2, -2, 2, 2));
    if (after.isValid()) update(after.adjusted(-2, -2, 2, 2));
}

void TTreemapWidget::SetSelected(std::vector<TTileIndex> tiles) {
    FSelected = std::move(tiles);
    update();
}

void TTreemapWidget::SetMarked(std::vector<TTileIndex> tiles) {
    FMarked = std::move(tiles);
    update();
}

// The tile's truncated rectangle, as the outline covers it; invalid for no
// tile of the drawing.
QRect TTreemapWidget::OutlineOf(TTileIndex tile) const {
    if (!FTiles.Valid(tile)) return {};
    const TTileRect& t = FTiles[tile].Rect;
    const int left = static_cast<int>(std::trunc(t.x));
    const int top = static_cast<int>(std::trunc(t.y));
    const int right = static_cast<int>(std::trunc(t.x + t.width));
    const int bottom = static_cast<int>(std::trunc(t.y + t.height));
    if (right <= left || bottom <= top) return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A rectangle of the drawing's pixels in the widget's, covering it whole.
QRect TTreemapWidget::ToWidget(const QRect& drawn) const {
    if (!drawn.isValid() || FScale == 1) return drawn;
    return QRectF(drawn.x() / FScale, drawn.y() / FScale, (drawn.width() + 1) / FScale,
                  (drawn.height() + 1) / FScale)
        .toAlignedRect();
}

void TTreemapWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    if (FPixmap.isNull()) {
        painter.fillRect(area, palette().window());
        return;
    }
    painter.drawPixmap(QRectF(area), FPixmap,
                       QRectF(area.x() * FScale, area.y() * FScale, area.width() * FScale,
                              area.height() * FScale));
    // Between a resize and the drawing that follows it.
    const QRect drawn(QPoint(0, 0), (QSizeF(FPixmap.size()) / FScale).toSize());
    const QRegion outside = QRegion(area) - QRegion(drawn);
    for (const QRect& r : outside)
        painter.fillRect(r, palette().window());
    // The outlines in the drawing's pixels, as its tiles are.
    painter.save();
    painter.scale(1 / FScale, 1 / FScale);
    PaintOutlines(painter, QRectF(area.x() * FScale, area.y() * FScale, area.width() * FScale,
                                  area.height() * FScale)
                               .toAlignedRect());
    painter.restore();
    if (!FMessage.isEmpty()) {
        painter.setPen(QColor(0xDD, 0xDD, 0xDD));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, FMessage);
    }
}

void TTreemapWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (event->modifiers() & ~Qt::KeypadModifier) break;
            emit KeyPressed(event->key());
            event->accept();
            return;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

void TTreemapWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit FocusEntered();
}

void TTreemapWidget::SetMessage(const QString& text) {
    if (text == FMessage) return;
    FMessage = text;
    update();
}

namespace {

// An outline of the given width inside r, drawn as four filled bars (a
// stroked pen costs many times more, and a selection may hold thousands of
// tiles); a tile too small for a hole is filled.
void Outline(QPainter& painter, const QRect& r, int width, const QColor& colour) {
    if (r.width() <= 2 * width || r.height() <= 2 * width) {
        painter.fillRect(r, colour);
        return;
    }
    painter.fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
    painter.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), colour);
    painter.fillRect(QRect(r.left(), r.top() + width, width, r.height() - 2 * width), colour);
    painter.fillRect(QRect(r.right() - width + 1, r.top() + width, width, r.height() - 2 * width),
                     colour);
}

}  // namespace

void TTreemapWidget::PaintOutlines(QPainter& painter, const QRect& area) const {
    const int scale = std::max(1, static_cast<int>(std::lround(FScale)));
    for (const TTileIndex tile : FSelected)
        if (const QRect r = OutlineOf(tile); r.isValid() && r.intersects(area))
            Outline(painter, r, 2 * scale, kSelectedOutline);
    const int dpiWidth = std::max(1, 2 * logicalDpiX() / 96) * scale;
    for (const TTileIndex tile : FMarked) {
        const QRect r = OutlineOf(tile);
        if (!r.isValid() || !r.intersects(area)) continue;
        // A thick outline would cover a narrow tile whole.
        Outline(painter, r, dpiWidth * 2 >= r.width() ? 1 : dpiWidth, Qt::red);
    }
    if (const QRect r = OutlineOf(FHovered); r.isValid()) Outline(painter, r, scale, kHoverOutline);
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
