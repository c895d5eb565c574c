// The strip that announces an update: its background runs from yellow to
// white in the light look, and in the dark look from the lists' selection
// colour at 0.8 of its luminance to that colour. Drawn from the palette
// at every paint, so a switch of the look shows at once.
#pragma once

#include <QColor>
#include <QFrame>
#include <utility>

namespace plenova {

// The gradient's two ends, left and right.
std::pair<QColor, QColor> UpdateStripColours(const QPalette& palette);

class TGradientStrip : public QFrame {
    Q_OBJECT
  public:
    explicit TGradientStrip(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace plenova
