// The markup painter drawn into an image: colours of the ink, widths of the
// runs, the literal "<", centring and the cut at the right edge.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "gui/markup_painter.h"

namespace plenova::testing {
namespace {

constexpr QSize kCanvas(400, 40);

QFont TestFont() {
    QFont font;
    font.setPointSize(10);
    return font;
}

struct TDrawn {
    QImage image;
    int width = 0;
};

TDrawn Draw(const QString& markup, QRect rect = QRect(QPoint(0, 0), kCanvas)) {
    TDrawn drawn{QImage(kCanvas, QImage::Format_RGB32)};
    drawn.image.fill(Qt::white);
    QPainter painter(&drawn.image);
    drawn.width = PaintMarkup(painter, rect, markup, TestFont(), Qt::black);
    return drawn;
}

bool IsInk(QRgb pixel) {
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 600;
}

// The inked pixel farthest from white inside columns [from, to).
QColor DarkestInk(const QImage& image, int from, int to) {
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) + qGreen(p) + qBlue(p) < qRed(darkest) + qGreen(darkest) + qBlue(darkest))
                darkest = p;
        }
    return QColor(darkest);
}

QRect InkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsInk(image.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

int Advance(const QString& text, QFont font = TestFont()) {
    return QFontMetrics(font).horizontalAdvance(text);
}

TEST(MarkupPainter, TagsChooseTheColourOfTheInk) {
    enum TInk { Blue, Red, Black, Green };
    const struct {
        const char* markup;
        TInk ink;
    } cases[] = {
        {"<color $ff3838>WWWW", Blue},  // 0xBBGGRR: the blue byte comes first
        {"<color 255>WWWW", Red},       // decimal, red byte only
        {"<red>WWWW", Red},
        {"<BLUE>WWWW", Blue},
        {"<lime>WWWW", Green},
        {"<red><color>WWWW", Black},  // "color" alone restores the starting colour
        {"<color zz>WWWW", Black},    // not a colour: ignored
    };
    for (const auto& c : cases) {
        const TDrawn drawn = Draw(QString::fromUtf8(c.markup));
        const QColor ink = DarkestInk(drawn.image, 0, drawn.width);
        SCOPED_TRACE(c.markup);
        ASSERT_TRUE(IsInk(ink.rgb())) << "nothing drawn";
        switch (c.ink) {
            case Blue:
                EXPECT_GT(ink.blue(), ink.red() + 100);
                break;
            case Red:
                EXPECT_GT(ink.red(), ink.blue() + 100);
                break;
            case Green:
                EXPECT_GT(ink.green(), ink.red() + 100);
                break;
            case Black:
                EXPECT_LT(ink.red() + ink.green() + ink.blue(), 150);
                break;
        }
    }
}

TEST(MarkupPainter, RunsKeepTheirOwnColourSideBySide) {
    const TDrawn drawn = Draw(QStringLiteral("<red>WWW<color>WWW"));
    const int split = Advance(QStringLiteral("WWW"));
    const QColor left = DarkestInk(drawn.image, 0, split - 1);
    const QColor right = DarkestInk(drawn.image, split + 1, drawn.width);
    EXPECT_GT(left.red(), left.blue() + 100);
    EXPECT_LT(right.red() + right.green() + right.blue(), 150);
}

TEST(MarkupPainter, WidthsFollowTheFontTagsAndTheLiteralLessThan) {
    QFont bold = TestFont();
    bold.setBold(true);
    QFont large = TestFont();
    large.setPointSize(20);
    const struct {
        const char* markup;
        int width;
    } cases[] = {
        {"abc", Advance("abc")},
        {"a<<b", Advance("a<b")},      // a doubled "<" is one literal "<"
        {"<zzz>abc", Advance("abc")},  // unknown tags draw nothing
        {"<B>abc<b>abc", Advance("abc", bold) + Advance("abc")},
        {"<20>abc", Advance("abc", large)},  // a number is a point size
        {"<<B>", Advance("<B>")},            // a name with "<" stays text
    };
    for (const auto& c : cases)
        EXPECT_EQ(Draw(QString::fromUtf8(c.markup)).width, c.width) << c.markup;
    EXPECT_GT(Advance("abcdef", bold), Advance("abcdef"));
}

TEST(MarkupPainter, OneLineCentredAndCutAtTheRightEdge) {
    const TDrawn centred = Draw(QStringLiteral("Hxg"));
    const QRect ink = InkBounds(centred.image);
    ASSERT_TRUE(ink.isValid());
    EXPECT_NEAR(ink.center().y(), kCanvas.height() / 2, 3);

    const QRect narrow(10, 0, 30, kCanvas.height());
    const TDrawn cut = Draw(QStringLiteral("WWWWWWWWWWWWWWWWWWWW<red>WWWW"), narrow);
    const QRect cutInk = InkBounds(cut.image);
    ASSERT_TRUE(cutInk.isValid());
    EXPECT_GE(cutInk.left(), narrow.left());
    EXPECT_LE(cutInk.right(), narrow.right());
    // The red run starts beyond the edge: no red reaches the image.
    const QColor darkest = DarkestInk(cut.image, 0, kCanvas.width());
    EXPECT_LT(darkest.red() - darkest.blue(), 60);
}

}  // namespace
}  // namespace plenova::testing
