// Draws the small tag markup of the search highlighting on one line: "B"/"b",
// "I"/"i", "U"/"u" switch bold, italic and underline; sixteen colour names
// (and "ltgray", "dkgray"), "color N" (0xBBGGRR, decimal or "$" hex) and
// "color" alone (back to the starting colour); "font Face"; a number is a
// point size. Other tags are ignored; "<<" is a literal "<".
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace plenova {

// Draws markup left-aligned in rect, each run vertically centred, starting
// from font and colour; what passes the rectangle's right edge is cut.
// Returns the width drawn.
int PaintMarkup(QPainter& painter, const QRect& rect, const QString& markup, const QFont& font,
                const QColor& colour);

// The colour a "color …" tag or a colour name stands for, invalid when the
// tag is neither.
QColor MarkupColour(const QString& tag);

}  // namespace plenova
