// "Save Treemap Image as .png file" from the window: the size presets, the
// image written at the size asked for, gray, one overwrite question for the
// name actually written, and sizes that cannot be drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "gui/file_dialogs.h"
#include "gui/treemap_export_dialog.h"
#include "gui/treemap_widget.h"
#include "gui/window_fixture.h"

namespace plenova {
namespace {

using testing::In;
using testing::Messages;
using testing::WaitUntil;
using testing::WindowFixture;

// Drives the export dialog both alone and through the window. The dialog test feeds preset texts
// to ApplyPreset and reads the two size fields. The others go through Save, which prepares the
// answer of the file dialog, triggers the action, fills the export dialog and presses its button.
// The result may come after Save has returned, so those tests then wait for a drawing, a file, a
// status text or a message before they check anything.
struct ImageFixture : testing::DataTreeFixture {
    // The answerer is set through a free function, so it would outlast the test with its file
    // name. From here on an empty name is the answer.
    ~ImageFixture() {
        SetDialogAnswerer([](const QString&) { return QString(); });
    }

    // Triggers the export; fill sets the dialog's fields before Save, the
    // file dialog answers file.
    void Save(const std::function<void(TfrmExportTreemap&)>& fill, const std::string& file) {
        // Set before the export is triggered, since the file dialog is asked for while the modal
        // work below is still running. The name is captured by value, so the answerer can outlive
        // this call.
        SetDialogAnswerer([file](const QString&) { return QString::fromStdString(file); });
        EXPECT_TRUE(testing::WorkNextModal<TfrmExportTreemap>(
            window.get(), [this] { Trigger("actExportTreemap"); },
            [&](TfrmExportTreemap& dialog) {
                fill(dialog);
                In<QPushButton>(dialog, "btnSave").click();
            }));
    }
    // Takes text, not numbers, so that a test can also enter what is no number, such as "abc".
    void SetSize(TfrmExportTreemap& d, const char* width, const char* height) {
        In<QLineEdit>(d, "edWidth").setText(QString::fromLatin1(width));
        In<QLineEdit>(d, "edHeight").setText(QString::fromLatin1(height));
    }
};

TEST(TreemapImageExport, PresetsFillTheNumbersTheyHold) {
    WindowFixture f;
    // The comma makes f.Open() run before f.config is dereferenced for the dialog.
    TfrmExportTreemap dialog(*(f.Open(), f.config), QStringLiteral("Show Free Space on Treemap"),
                             true);
    auto& width = In<QLineEdit>(dialog, "edWidth");
    auto& height = In<QLineEdit>(dialog, "edHeight");
    EXPECT_EQ(width.text(), QStringLiteral("1920"));
    EXPECT_EQ(height.text(), QStringLiteral("1080"));
    EXPECT_TRUE(In<QCheckBox>(dialog, "cbShowFreeSpace").isChecked());
    EXPECT_EQ(TfrmExportTreemap::Presets().size(), 7);
    const struct {
        const char* preset;
        const char* width;
        const char* height;
    } cases[] = {
        {"1024x768", "1024", "768"},
        {"&2560x1440", "2560", "1440"},  // a menu's accelerator mark is no digit
        {"abcx100", "2560", "100"},      // a part that is no number leaves its field
        {"800xtall", "800", "100"},
        {"7680", "800", "100"},  // no "x": nothing changes
    };
    // The rows build on each other, as the fields are not reset between them: 2560 x 1440 becomes
    // 2560 x 100 by "abcx100", then 800 x 100 by "800xtall", and "7680" leaves that. Moving a row
    // changes what the later ones must expect.
    for (const auto& c : cases) {
        dialog.ApplyPreset(QString::fromLatin1(c.preset));
        EXPECT_EQ(width.text().toStdString(), c.width) << c.preset;
        EXPECT_EQ(height.text().toStdString(), c.height) << c.preset;
    }
}

TEST(TreemapImageExport, SavedAtTheSizeInGrayAskingOnceForTheNameWritten) {
    ImageFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Widget().HasDrawing(); }));
    const std::string png = f.dir.File("out/map.png");
    std::filesystem::create_directories(f.dir.File("out"));
    // The file must exist for the question to be asked. Its content is no image, so the load below
    // fails if it was not overwritten.
    std::ofstream(png) << "old";
    // The file exists from the start, so its presence cannot tell that the export ran; the count
    // of drawings going up does.
    const int drawings = w.TreemapPanel().Drawings();
    Messages yes(QMessageBox::Yes);
    // Asked for "map.jpg": the file written, and asked about, is map.png.
    f.Save(
        [&](TfrmExportTreemap& d) {
            f.SetSize(d, "320", "200");
            In<QCheckBox>(d, "cbShadesofGray").setChecked(true);
        },
        f.dir.File("out/map.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Drawings() > drawings; }));
    EXPECT_EQ(yes.shown, std::vector<std::string>{"File already exists - overwrite?"});
    EXPECT_FALSE(std::filesystem::exists(f.dir.File("out/map.jpg")));
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 200));
    // A gray pixel has three equal channels. Every fifth pixel each way is looked at, 64 x 40 =
    // 2560 of them.
    int coloured = 0;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) == 0xDD) continue;  // label text
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) ++coloured;
        }
    EXPECT_EQ(coloured, 0);
    // The size and gray are kept for next time.
    f.Save(
        [&](TfrmExportTreemap& d) {
            EXPECT_EQ(In<QLineEdit>(d, "edWidth").text(), QStringLiteral("320"));
            EXPECT_TRUE(In<QCheckBox>(d, "cbShadesofGray").isChecked());
            // Gray was kept from the first export, so it is taken off again here for an image in
            // colour.
            In<QCheckBox>(d, "cbShadesofGray").setChecked(false);
        },
        f.dir.File("out/colour"));
    // The name was given without an ending; the file written has .png added.
    const std::string colour = f.dir.File("out/colour.png");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(colour); }));
    // The file may be there while the export still runs, so the status is compared only once it
    // has moved on from "Exporting...".
    ASSERT_TRUE(WaitUntil([&] { return w.StatusText() != QStringLiteral("Exporting..."); }));
    EXPECT_EQ(w.StatusText(),
              QStringLiteral("Treemap image saved: ") + QString::fromStdString(colour));
}

TEST(TreemapImageExport, SizesThatCannotBeDrawnGiveAnError) {
    ImageFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Widget().HasDrawing(); }));
    // The last row asks for 10^12 pixels, about a terabyte even at one byte each.
    const struct {
        const char* width;
        const char* height;
        const char* error;
    } cases[] = {
        {"abc", "100", "Error: Width and height must be whole numbers of at least 1."},
        {"0", "100", "Error: Width and height must be whole numbers of at least 1."},
        {"1000000", "1000000", "Error: not enough memory for an image of 1000000 x 1000000 pixels"},
    };
    for (const auto& c : cases) {
        // New for each row, so the first message shown is this row's own and not one left from the
        // row before.
        Messages messages;
        const std::string file = f.dir.File(std::string("bad-") + c.width + ".png");
        f.Save([&](TfrmExportTreemap& d) { f.SetSize(d, c.width, c.height); }, file);
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); })) << c.width;
        EXPECT_EQ(messages.shown.front(), c.error);
        EXPECT_FALSE(std::filesystem::exists(file));
        // The next row triggers the same action, which has to be enabled again by then.
        ASSERT_TRUE(WaitUntil([&] { return w.Action("actExportTreemap")->isEnabled(); }));
    }
}

}  // namespace
}  // namespace plenova
