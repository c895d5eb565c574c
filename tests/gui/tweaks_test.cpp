// The Tweaks dialog: OK only after a change, the keys written on OK and
// nothing on Cancel, and what the window applies at once.
#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include "app/tweaks.h"
#include "gui/folder_tree_panel.h"
#include "gui/tweaks_dialog.h"
#include "window_fixture.h"

namespace plenova {
namespace {

using testing::In;
using testing::MakeDataTree;
using testing::WindowFixture;
using testing::WorkNextModal;

TEST(Tweaks, OkWritesTheKeysAndTheWindowAppliesThem) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    const QModelIndex root = f.Model().index(0, 0);
    const std::string sizeBefore = f.Row(root)[2];  // "1.1 KB" at one decimal

    // Cancel after a change: nothing written.
    ASSERT_TRUE(WorkNextModal<TfrmTweaks>(
        &w, [&] { f.Trigger("actTweaks"); },
        [](TfrmTweaks& dialog) {
            EXPECT_FALSE(In<QPushButton>(dialog, "btnOK").isEnabled());
            In<QCheckBox>(dialog, "cbAltRowColors").setChecked(true);
            EXPECT_TRUE(In<QPushButton>(dialog, "btnOK").isEnabled());
            dialog.reject();
        }));
    EXPECT_FALSE(LoadTweaks(*f.config).altRowColors);

    ASSERT_TRUE(WorkNextModal<TfrmTweaks>(
        &w, [&] { f.Trigger("actTweaks"); },
        [](TfrmTweaks& dialog) {
            In<QSpinBox>(dialog, "seDecimals").setValue(3);
            In<QSpinBox>(dialog, "seFileGroupMinSize").setValue(-3);  // no groups: 0
            EXPECT_EQ(In<QSpinBox>(dialog, "seFileGroupMinSize").value(), 0);
            In<QCheckBox>(dialog, "cbGradient").setChecked(false);
            In<QCheckBox>(dialog, "cbEnableDragDrop").setChecked(false);
            In<QPushButton>(dialog, "btnOK").click();
        }));
    const TTweaks now = LoadTweaks(*f.config);
    EXPECT_EQ(now.decimalPlaces, 3);
    EXPECT_EQ(now.fileGroupMinSize, 0);
    EXPECT_FALSE(now.gradient);
    EXPECT_FALSE(now.enableDragDrop);
    EXPECT_TRUE(now.monitorFileSystem);  // untouched rows keep their values
    // Applied at once: sizes shown with three decimals.
    EXPECT_EQ(w.Format().TreeDecimals, 3);
    EXPECT_NE(f.Row(root)[2], sizeBefore);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]{3} "))
                    .match(QString::fromStdString(f.Row(root)[2]))
                    .hasMatch())
        << f.Row(root)[2];
}

TEST(Tweaks, StoredValuesAreHeldToTheirRanges) {
    WindowFixture f;
    f.Open();
    TTweaks t = LoadTweaks(*f.config);
    EXPECT_EQ(t, TTweaks{});  // the defaults
    t.decimalPlaces = 7;
    t.fileGroupMinSize = -3;
    SaveTweaks(*f.config, t);
    const TTweaks back = LoadTweaks(*f.config);
    EXPECT_EQ(back.decimalPlaces, 4);
    EXPECT_EQ(back.fileGroupMinSize, 0);
}

}  // namespace
}  // namespace plenova
