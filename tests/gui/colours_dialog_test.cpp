// The "Colors" dialog: presets and the picker, the extension fields, and
// from the window: OK recolours the treemap and keeps the choices, Cancel
// changes nothing (a previewed theme included).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "gui/colours_dialog.h"
#include "gui/treemap_pointer.h"
#include "gui/treemap_widget.h"
#include "gui/window_fixture.h"
#include "views/hls_colour.h"
#include "views/node_lookup.h"

namespace plenova {
namespace {

using testing::In;
using testing::WaitUntil;

// Works the dialog on its own, with no main window: the edits are read back through Colours()
// while it is still open, so they must reach its working copy without OK.
TEST(ColorsDialog, PresetsPickerAndExtensionFields) {
    TTreemapColours colours;
    TfrmColors dialog(colours, 0, false);
    dialog.show();
    In<QPushButton>(dialog, "btnColorBlind").click();
    EXPECT_EQ(dialog.Colours().tm_pallete, ColorBlindPalette());
    In<QPushButton>(dialog, "btnDefaultColors").click();
    EXPECT_EQ(dialog.Colours().tm_pallete, DefaultPalette());

    // The picker shows the selected colour on the 0-240 scale and edits it.
    dialog.SelectColour(3);
    // The expected values come from the same conversion the assertions below rely on, so integer
    // rounding in the HLS numbers cannot make them differ.
    const THls hls = ColorRGBToHLS(DefaultPalette()[3]);
    EXPECT_EQ(In<QSpinBox>(dialog, "seHue").value(), hls.Hue);
    EXPECT_EQ(In<QSpinBox>(dialog, "seLum").value(), hls.Luminance);
    In<QSpinBox>(dialog, "seLum").setValue(200);
    // Only the luminance was set, so hue and saturation must survive; the neighbouring entry 2
    // shows that the edit stays on the selected colour.
    EXPECT_EQ(dialog.Colours().tm_pallete[3], ColorHLSToRGB({hls.Hue, 200, hls.Saturation}));
    EXPECT_EQ(dialog.Colours().tm_pallete[2], DefaultPalette()[2]);

    // The lists can be edited only when colouring by extension.
    auto& first = In<QLineEdit>(dialog, "edExt1");
    EXPECT_FALSE(first.isEnabled());
    EXPECT_FALSE(In<QLineEdit>(dialog, "edExt13").isVisible());
    In<QRadioButton>(dialog, "rbColorByExtension").setChecked(true);
    EXPECT_TRUE(first.isEnabled());
    // Choosing a colour goes to its field; entering a field chooses its colour.
    dialog.SelectColour(0);
    // Rows count from 0 and fields from 1, so row 4 belongs to edExt5.
    In<QListWidget>(dialog, "lbColors").setCurrentRow(4);
    EXPECT_TRUE(WaitUntil([&] { return In<QLineEdit>(dialog, "edExt5").hasFocus(); }, 1000));
    first.setFocus();
    EXPECT_TRUE(WaitUntil([&] { return dialog.SelectedColour() == 0; }, 1000));
    // A text unlike the default list, so that the button's reset is visible in the field.
    first.setText(QStringLiteral("zzz"));
    In<QPushButton>(dialog, "btnDefaultExtensions").click();
    EXPECT_EQ(first.text().toStdU16String(), DefaultExtensionLists()[0]);
    // Still false from the radio button above: restoring the default lists leaves the colouring
    // mode alone.
    EXPECT_FALSE(dialog.Colours().bColorBySize);
}

struct ColoursFixture : testing::DataTreeFixture {
    // Opens "Colors..." and lets handle work the dialog, which it must close.
    void Colours(const std::function<void(TfrmColors&)>& handle) {
        EXPECT_TRUE(testing::WorkNextModal<TfrmColors>(
            window.get(), [this] { Trigger("actColors"); }, handle));
    }
    // Reads the window's live configuration; "(none)" tells a key that was never written from one
    // stored empty.
    std::string Stored(const char* key) {
        return config->Ini().Read(kMainSection, key).value_or("(none)");
    }
};

TEST(ColorsDialog, OkRecoloursByExtensionAndKeepsTheChoices) {
    ColoursFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    // The first drawing must be done before the count is taken, or it could be mistaken for the
    // one that OK causes.
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Widget().HasDrawing(); }));
    const int drawings = w.TreemapPanel().Drawings();
    f.Colours([](TfrmColors& d) {
        In<QRadioButton>(d, "rbColorByExtension").setChecked(true);
        In<QLineEdit>(d, "edExt2").setText(QStringLiteral(".TXT, ogg"));  // the second colour
        In<QPushButton>(d, "btnColorBlind").click();
        In<QPushButton>(d, "btnOK").click();
    });
    // Three settings changed in the dialog, yet OK draws once.
    EXPECT_EQ(w.TreemapPanel().Drawings(), drawings + 1);
    TTreemapColours colours = w.TreemapPanel().Colours();
    EXPECT_FALSE(colours.bColorBySize);
    EXPECT_EQ(colours.tm_pallete, ColorBlindPalette());
    // Field 2 pairs with palette entry 1. The list says ".TXT" and the file is "a.txt", so the
    // lookup ignores case and accepts the leading dot, while the stored text below stays as typed.
    EXPECT_EQ(colours.GetExtensionColor(u"a.txt"), ColorBlindPalette()[1]);
    EXPECT_EQ(f.Stored("treemapcolorbysize"), "FALSE");
    EXPECT_EQ(f.Stored("tmfileextensions2"), ".TXT, ogg");
    EXPECT_EQ(f.Stored("color0"), std::to_string(ColorBlindPalette()[0]));
    // OK writes the theme even though it was not touched; the Cancel test relies on this key being
    // absent.
    EXPECT_EQ(f.Stored("uitheme"), "0");

    // The tile of a .txt file is drawn in that colour's hue.
    const std::string path = f.data + "/sub/a.txt";
    // Widening byte by byte is correct only for ASCII paths, which these are.
    const TNodeId a = FindNodeByPath(*w.Tree(), std::u16string(path.begin(), path.end()));
    const std::optional<TTileRect> tile = w.TreemapPanel().Pointer().TileOf(a);
    ASSERT_TRUE(tile);
    const TTileRect& t = *tile;
    // Samples the middle of the tile, away from its edges.
    const QRgb pixel =
        w.TreemapPanel().Widget().Image().pixel(int(t.x + t.width / 2), int(t.y + t.height / 2));
    const int hue = ColorRGBToHLS(MakeColour(qRed(pixel), qGreen(pixel), qBlue(pixel))).Hue;
    // Only the hue is compared, within 8 steps of the 0-240 scale, so the drawn pixel may be
    // lighter or darker than the palette entry.
    EXPECT_NEAR(hue, ColorRGBToHLS(ColorBlindPalette()[1]).Hue, 8);

    // Kept over a restart.
    f.Close();
    f.Open();
    // Goes through f.window because w refers to the window that was closed.
    EXPECT_EQ(f.window->TreemapPanel().Colours().tm_pallete, ColorBlindPalette());
    EXPECT_FALSE(f.window->TreemapPanel().Colours().bColorBySize);
}

TEST(ColorsDialog, CancelChangesNothingAndTakesThePreviewedThemeBack) {
    ColoursFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    // Taken before the dialog opens, as the preview changes the palette of the whole application.
    const QColor window = QApplication::palette().color(QPalette::Window);
    const int drawings = w.TreemapPanel().Drawings();
    const TTM_PALLETE before = w.TreemapPanel().Colours().tm_pallete;
    f.Colours([&](TfrmColors& d) {
        In<QPushButton>(d, "btnColorBlind").click();
        // Picks the theme by the present lightness (0-255), so the preview differs from the
        // starting colour: 240 gives entry 2, 50 gives entry 1.
        In<QComboBox>(d, "cbUITheme").setCurrentIndex(window.lightness() > 128 ? 2 : 1);
        EXPECT_NE(QApplication::palette().color(QPalette::Window), window);  // the preview
        In<QPushButton>(d, "btnCancel").click();
    });
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), window);
    EXPECT_EQ(w.TreemapPanel().Colours().tm_pallete, before);
    // An unchanged count shows that Cancel does not even redraw with the old colours.
    EXPECT_EQ(w.TreemapPanel().Drawings(), drawings);
    EXPECT_EQ(f.Stored("uitheme"), "(none)");
}

}  // namespace
}  // namespace plenova
