/*
 * Draws labels shortened to fit their rectangles, on one line or wrapped over several. Both kinds
 * go through PathEllipsis, which keeps the part after the last backslash, so they first turn
 * spaces into backslashes to make it keep the last word instead. The painter's clip is set for
 * each label and restored afterwards.
 */
#include "treemap/treemap_labels.h"

#include <QStringList>

namespace plenova {

namespace {

const QString kEllipsis = QStringLiteral("...");

}  // namespace

QString TTreemapLabels::PathEllipsis(const QString& text, int width) const {
    if (FMetrics.horizontalAdvance(text) <= width) return text;
    const qsizetype cut = text.lastIndexOf(u'\\');
    if (cut < 0) return FMetrics.elidedText(text, Qt::ElideRight, width);
    const QString last = text.mid(cut);  // the last segment, with its separator
    const QString prefix = text.left(cut);
    // The longest beginning that still leaves room for "..." and the last part.
    qsizetype lo = 0, hi = prefix.size();
    while (lo < hi) {
        // Rounded up so that lo = mid always advances; with lo 3 and hi 4, rounding down would
        // repeat 3 forever.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (FMetrics.horizontalAdvance(prefix.left(mid) + kEllipsis + last) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // May still be wider than width when the last part alone is too long; the callers' clip cuts
    // it.
    return prefix.left(lo) + kEllipsis + last;
}

QString TTreemapLabels::Fitted(const QString& text, int width) const {
    QString words = text;
    // Real backslashes are parked as bars before spaces take their place, and the way back runs in
    // the reverse order, or the two would mix.
    words.replace(u'\\', u'|').replace(u' ', u'\\');
    QString fitted = PathEllipsis(words, width);
    return fitted.replace(u'\\', u' ').replace(u'*', u' ').replace(u'|', u'\\');
}

void TTreemapLabels::FittedLabel(const QRect& rect, const QString& text) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    FPainter.save();
    FPainter.setClipRect(rect);
    FPainter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      Fitted(text, rect.width()));
    FPainter.restore();
}

void TTreemapLabels::WrappedLabel(const QRect& rect, const QString& text) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const int width = rect.width();
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ')) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (line.isEmpty() || FMetrics.horizontalAdvance(candidate) <= width) {
            line = candidate;
        } else {
            lines.append(line);
            line = word;
        }
    }
    lines.append(line);
    const int lineHeight = FMetrics.height();
    // At least one line is kept, even in a rectangle lower than the text: height 40 with lines of
    // 15 gives 2.
    const int fit = std::max(1, rect.height() / std::max(lineHeight, 1));
    if (lines.size() > fit) {
        QStringList kept = lines.mid(0, fit);
        // The last kept line takes all remaining words, so its shortening below still ends in the
        // label's final word.
        kept.last() = lines.mid(fit - 1).join(u' ');
        lines = kept;
    }
    for (QString& l : lines)
        l = PathEllipsis(QString(l).replace(u' ', u'\\'), width).replace(u'\\', u' ');
    FPainter.save();
    FPainter.setClipRect(rect);
    int y = rect.top() + (rect.height() - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const QString& l : lines) {
        FPainter.drawText(QRect(rect.left(), y, width, lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l);
        y += lineHeight;
    }
    FPainter.restore();
}

}  // namespace plenova
