// Text on the treemap: one-line labels that lose words from the middle and
// keep their last part, and wrapped file labels centred in their tile.
#pragma once

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

namespace plenova {

class TTreemapLabels {
  public:
    explicit TTreemapLabels(QPainter& painter) : FPainter(painter), FMetrics(painter.font()) {}

    // One line: the text's blanks separate words; "*" stands for a blank that
    // does not ("12.5*MB"). When it is too wide, words are dropped from the
    // middle: the beginning stays as far as it fits, then "...", then the
    // last word whole.
    void FittedLabel(const QRect& rect, const QString& text);
    // Wrapped at blanks, each line shortened in the middle when too wide, as
    // many lines as fit, the block centred vertically.
    void WrappedLabel(const QRect& rect, const QString& text);

    // The fitting of FittedLabel without drawing.
    QString Fitted(const QString& text, int width) const;

  private:
    QString PathEllipsis(const QString& text, int width) const;

    QPainter& FPainter;
    QFontMetrics FMetrics;
};

}  // namespace plenova
