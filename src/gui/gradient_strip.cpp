/*
 * Fills a frame's background with a horizontal gradient between two colours chosen by the palette,
 * then lets QFrame draw its border over it.
 */
#include "gui/gradient_strip.h"

#include <QLinearGradient>
#include <QPainter>

#include "gui/colours.h"
#include "views/hls_colour.h"

namespace plenova {

std::pair<QColor, QColor> UpdateStripColours(const QPalette& palette) {
    if (!IsDarkPalette(palette)) return {QColor(Qt::yellow), QColor(Qt::white)};
    const QColor selection = ListSelectionColour(palette);
    return {FromBgr(ScaleLuminance(ToBgr(selection), 0.8)), selection};
}

TGradientStrip::TGradientStrip(QWidget* parent) : QFrame(parent) {}

void TGradientStrip::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before QFrame::paintEvent starts its own, as a widget
        // can have only one active painter.
        QPainter painter(this);
        const auto [left, right] = UpdateStripColours(palette());
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, left);
        gradient.setColorAt(1, right);
        painter.fillRect(rect(), gradient);
    }
    QFrame::paintEvent(event);  // the frame on top
}

}  // namespace plenova
