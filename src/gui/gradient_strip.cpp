#include "gui/gradient_strip.h"

#include <QLinearGradient>
#include <QPainter>

#include "gui/colours.h"
#include "views/hls_colour.h"

namespace plenova {

namespace {

uint32_t ToBgr(const QColor& colour) {
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

}  // namespace

std::pair<QColor, QColor> UpdateStripColours(const QPalette& palette) {
    if (!IsDarkPalette(palette)) return {QColor(Qt::yellow), QColor(Qt::white)};
    const QColor selection = palette.color(QPalette::Highlight);
    return {FromBgr(ScaleLuminance(ToBgr(selection), 0.8)), selection};
}

TGradientStrip::TGradientStrip(QWidget* parent) : QFrame(parent) {}

void TGradientStrip::paintEvent(QPaintEvent* event) {
    {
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
