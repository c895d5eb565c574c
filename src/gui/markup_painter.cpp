/*
 * Paints one line of tagged text by walking its tokens from left to right: a tag changes the
 * current font or colour, and a text run is measured, drawn and moves the position on. The state
 * lives in a TStyle local to PaintMarkup, so nothing carries over to the next call. ApplyTag
 * relies on MarkupColour for colour tags and leaves the style alone when it recognises nothing.
 */
#include "gui/markup_painter.h"

#include <QFontMetrics>
#include <QPainter>

#include "gui/colours.h"
#include "views/search_history.h"

namespace plenova {

namespace {

struct TNamedColour {
    const char* name;
    // Blue is in the high byte and red in the low one, so navy is 0x800000.
    uint32_t bgr;
};
constexpr TNamedColour kColours[] = {
    {"black", 0x000000},  {"maroon", 0x000080},  {"green", 0x008000}, {"olive", 0x008080},
    {"navy", 0x800000},   {"purple", 0x800080},  {"teal", 0x808000},  {"gray", 0x808080},
    {"silver", 0xC0C0C0}, {"red", 0x0000FF},     {"lime", 0x00FF00},  {"yellow", 0x00FFFF},
    {"blue", 0xFF0000},   {"fuchsia", 0xFF00FF}, {"aqua", 0xFFFF00},  {"white", 0xFFFFFF},
    {"ltgray", 0xC0C0C0}, {"dkgray", 0x808080}};

// The drawing state a tag changes.
struct TStyle {
    QFont font;
    QColor colour;
};

void ApplyTag(const QString& tag, TStyle& style, const QColor& startColour) {
    if (tag == u"B" || tag == u"b") return style.font.setBold(tag == u"B");
    if (tag == u"I" || tag == u"i") return style.font.setItalic(tag == u"I");
    if (tag == u"U" || tag == u"u") return style.font.setUnderline(tag == u"U");
    if (tag.compare(QStringLiteral("color"), Qt::CaseInsensitive) == 0) {
        style.colour = startColour;
        return;
    }
    if (const QColor colour = MarkupColour(tag); colour.isValid()) {
        style.colour = colour;
        return;
    }
    if (tag.startsWith(QStringLiteral("font "), Qt::CaseInsensitive)) {
        style.font.setFamily(tag.mid(5).trimmed());
        return;
    }
    // Text that is no number, zero and negative values leave the size unchanged.
    bool number = false;
    const int points = tag.toInt(&number);
    if (number && points > 0) style.font.setPointSize(points);
}

}  // namespace

QColor MarkupColour(const QString& tag) {
    for (const TNamedColour& c : kColours)
        if (tag.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return FromBgr(c.bgr);
    if (!tag.startsWith(QStringLiteral("color "), Qt::CaseInsensitive)) return {};
    const QString value = tag.mid(6).trimmed();
    bool ok = false;
    // "color 255" gives 0x0000FF, red; "color $FF0000" is read as hex and gives blue. Negative or
    // overflowing numbers clear ok and yield an invalid colour.
    const uint32_t bgr = value.startsWith(u'$') ? value.mid(1).toUInt(&ok, 16) : value.toUInt(&ok);
    return ok ? FromBgr(bgr) : QColor();
}

int PaintMarkup(QPainter& painter, const QRect& rect, const QString& markup, const QFont& font,
                const QColor& colour) {
    TStyle style{font, colour};
    int x = rect.left();
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    for (const TMarkupToken& token : TokenizeMarkup(markup)) {
        if (token.isTag) {
            ApplyTag(token.text, style, colour);
            continue;
        }
        // Only whole runs are skipped, so the result may exceed the rectangle: runs of 60 and 70
        // in a width of 100 return 130.
        if (x >= rect.right()) break;
        const QFontMetrics metrics(style.font);
        const int width = metrics.horizontalAdvance(token.text);
        painter.setFont(style.font);
        painter.setPen(style.colour);
        painter.drawText(QRect(x, rect.top(), width + 1, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, token.text);
        x += width;
    }
    painter.restore();
    return x - rect.left();
}

}  // namespace plenova
