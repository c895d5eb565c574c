// What the lists draw in cells too narrow for their text, recorded from the
// paint engine: a number is never cut to another plausible number (it gives
// way on the left behind "…"), and a File View path gives way in the middle.
#include <gtest/gtest.h>

#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeView>

#include "gui/file_list_delegate.h"
#include "gui/file_list_view.h"
#include "gui/file_view_panel.h"
#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/main_window.h"
#include "gui/window_fixture.h"

namespace plenova {
namespace {

using testing::WindowFixture;

// A text as the engine was asked to draw it: where it starts and ends.
struct TDrawnText {
    QString text;
    qreal left = 0, right = 0;
};

// A paint device whose engine keeps every text drawn and draws nothing.
class TTextRecorder : public QPaintDevice {
  public:
    std::vector<TDrawnText> texts;
    QPaintEngine* paintEngine() const override { return &FEngine; }

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
            case PdmHeight:
                return 2000;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return 1;
        }
    }

  private:
    class TEngine : public QPaintEngine {
      public:
        explicit TEngine(std::vector<TDrawnText>& texts)
            : QPaintEngine(AllFeatures), FTexts(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const qreal left = state->transform().map(at).x();
            FTexts.push_back({item.text(), left, left + item.width()});
        }
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        Type type() const override { return User; }

      private:
        std::vector<TDrawnText>& FTexts;
    };
    mutable TEngine FEngine{texts};
};

// The texts a delegate draws for index in a cell of width at a font size.
std::vector<TDrawnText> Drawn(const QStyledItemDelegate& delegate, const QModelIndex& index,
                              int width, int pointSize) {
    TTextRecorder device;
    QPainter painter(&device);
    QFont font;
    font.setPointSize(pointSize);
    painter.setFont(font);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 24);
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    delegate.paint(&painter, option, index);
    painter.end();
    std::vector<TDrawnText> shown;
    for (const TDrawnText& text : device.texts)
        if (!text.text.trimmed().isEmpty()) shown.push_back(text);
    return shown;
}

// Inside the cell (nothing cut at its edges), and the value whole or a tail
// of it behind "…": never the digits of another value.
bool TruthfulNumber(const TDrawnText& shown, const QString& value, int width) {
    if (shown.left < -0.5 || shown.right > width + 0.5) return false;
    if (shown.text == value) return true;
    return shown.text.startsWith(u'…') && value.endsWith(shown.text.mid(1));
}

TEST(CellText, NumbersNeverReadAsOtherNumbersAndPathsGiveWayInTheMiddle) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    testing::MakeTree(data, {{"sub/deep/file-with-a-long-name.bin", 123456789}, {"x.txt", 7}});
    TfrmPlenovaMain& w = f.OpenScanned({data});
    const QModelIndex root = f.Model().index(0, 0);
    const QStyledItemDelegate& tree = w.TreePanel().Delegate();
    for (const TTreeColumn column : {kTreeSize, kTreeAllocated, kTreeFiles, kTreePercent}) {
        const QModelIndex cell = root.siblingAtColumn(TFolderTreeModel::ModelColumnOf(column));
        const QString value = cell.data().toString();
        for (const int pointSize : {8, 16})
            for (int width = 8; width <= 160; width += 4)
                for (const TDrawnText& shown : Drawn(tree, cell, width, pointSize))
                    EXPECT_TRUE(TruthfulNumber(shown, value, width))
                        << column << " " << width << "px at " << pointSize << "pt: \""
                        << shown.text.toStdString() << "\" from " << shown.left << " to "
                        << shown.right << " for \"" << value.toStdString() << '"';
    }

    // A column fitted to its contents (the header edge's double-click) shows
    // its numbers whole.
    QTreeView& view = w.TreePanel().View();
    view.setFont([] {
        QFont font;
        font.setPointSize(16);
        return font;
    }());
    const int sizeColumn = TFolderTreeModel::ModelColumnOf(kTreeSize);
    view.resizeColumnToContents(sizeColumn);
    const QModelIndex size = root.siblingAtColumn(sizeColumn);
    const std::vector<TDrawnText> fitted = Drawn(tree, size, view.columnWidth(sizeColumn), 16);
    ASSERT_EQ(fitted.size(), 1u);
    EXPECT_EQ(fitted[0].text, size.data().toString());

    // The File View: a long path keeps its start and its end.
    f.Child<QTabWidget>("PageControl1").setCurrentIndex(1);
    TFileViewPanel& files = w.FileView();
    ASSERT_TRUE(testing::WaitUntil([&] { return files.View().model()->rowCount() > 0; }));
    const QModelIndex first = files.View().model()->index(0, 0);
    QModelIndex path;
    for (int column = 0; column < files.View().model()->columnCount(); ++column)
        if (files.View().model()->headerData(column, Qt::Horizontal).toString() ==
            QStringLiteral("Path"))
            path = first.siblingAtColumn(column);
    ASSERT_TRUE(path.isValid());
    const std::vector<TDrawnText> drawn = Drawn(files.Delegate(), path, 160, 10);
    ASSERT_EQ(drawn.size(), 1u);
    const QString shown = drawn[0].text;
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(data).left(4))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u'…'));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".bin"))) << shown.toStdString();
    EXPECT_LE(drawn[0].right, 160.5);
}

}  // namespace
}  // namespace plenova
