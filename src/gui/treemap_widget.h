// The treemap panel's drawing surface: shows the last drawing and paints the
// outlines over it (the selection in white, the tile under the mouse in
// gray); hovering and selecting repaint the outlines only, never the
// drawing. It reports the mouse and, once a new size has held for a moment,
// that the drawing no longer fits. What to draw and what a click means is
// the window's.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "treemap/draw_treemap.h"

namespace plenova {

class TTreemapWidget : public QWidget {
    Q_OBJECT
  public:
    explicit TTreemapWidget(QWidget* parent = nullptr);

    // Shows a new drawing with its tiles and free-space rectangles.
    void SetDrawing(TTreemapResult drawing);
    // Forgets the drawing (its tree has gone or changed).
    void ClearDrawing();
    // A line over the middle of the drawing, saying why it shows nothing
    // (empty: no line).
    void SetMessage(const QString& text);
    QString Message() const { return FMessage; }
    bool HasDrawing() const { return !FImage.isNull(); }
    // The last drawing's image, to be drawn into again at the same size.
    QImage TakeImage();
    // The last drawing's tiles, for their memory (the drawing has none then).
    TTreemapTiles TakeTiles();
    const QImage& Image() const { return FImage; }
    // Drawing pixels per widget pixel: the screen's scale when it was drawn.
    qreal Scale() const { return FScale; }
    const TTreemapTiles& Tiles() const { return FTiles; }
    const std::vector<TFreeSpaceRect>& FreeSpace() const { return FFreeSpace; }

    // The tiles to outline as selected (given again at every change).
    void SetSelected(std::vector<TTileIndex> tiles);
    const std::vector<TTileIndex>& Selected() const { return FSelected; }
    void SetHovered(TTileIndex tile);
    TTileIndex Hovered() const { return FHovered; }
    // Tiles outlined in red (live changes), 2 × dpi ÷ 96 pixels wide.
    void SetMarked(std::vector<TTileIndex> tiles);
    const std::vector<TTileIndex>& Marked() const { return FMarked; }

  signals:
    void Pressed(QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void DoubleClicked(QPoint pos);
    void Moved(QPoint pos);
    void Left();
    void ContextMenuAt(QPoint pos, QPoint globalPos);
    // An arrow, Enter or Space while the treemap has the keyboard focus.
    void KeyPressed(int key);
    void FocusEntered();
    // The size has changed and then held for about 100 ms.
    void SizeSettled();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    QRect OutlineOf(TTileIndex tile) const;
    QRect ToWidget(const QRect& drawn) const;
    void PaintOutlines(QPainter& painter, const QRect& area) const;

    QImage FImage;    // the drawing, RGB888, kept to be drawn into again
    QPixmap FPixmap;  // the same in the screen's format, for fast painting
    qreal FScale = 1;
    QString FMessage;
    TTreemapTiles FTiles;
    std::vector<TFreeSpaceRect> FFreeSpace;
    std::vector<TTileIndex> FSelected;
    TTileIndex FHovered = kNoTile;
    std::vector<TTileIndex> FMarked;
    QTimer FSettle;
};

}  // namespace plenova
