// The shown scan set beside an earlier scan of the same folder, in the
// window: the tree's change columns, their order, the status line, a rescan
// compared again, and the comparison stopped.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gui/compare_command.h"
#include "gui/file_dialogs.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/history_combo.h"
#include "gui/main_window.h"
#include "gui/treemap_panel.h"
#include "gui/treemap_pointer.h"
#include "gui/treemap_widget.h"
#include "gui/window_fixture.h"
#include "views/node_lookup.h"
#include "views/size_format.h"
#include "views/tile_hint.h"

namespace plenova {
namespace {

using testing::WaitUntil;
namespace fs = std::filesystem;

std::u16string U16(const std::string& s) {
    return {s.begin(), s.end()};
}

struct CompareFixture : testing::DataTreeFixture {
    std::string baseline = dir.File("before.csv");

    // The tree as it was, written by a job; then changed on the disk.
    CompareFixture() {
        const std::string job = std::string(PLENOVA_BINARY) + " '" + data + "' --export='" +
                                baseline + "' --configfolder='" + dir.File("jobconfig") +
                                "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(("env -u DISPLAY -u QT_QPA_PLATFORM " + job).c_str()), 0);
        std::ofstream(data + "/sub/deep/big.bin") << std::string(5000, 'g');  // +4000
        fs::remove(data + "/few/x3");                                         // -5
        std::ofstream(data + "/sub/new.bin") << std::string(100, 'n');        // +100, new
        std::ofstream(data + "/top.bin") << "top";                            // -4
    }
    ~CompareFixture() {
        SetDialogAnswerer([](const QString&) { return QString(); });
    }

    bool CompareWith(const std::string& file) {
        SetDialogAnswerer([file](const QString&) { return QString::fromStdString(file); });
        Trigger("actCompareWith");
        return WaitUntil([&] { return window->Document().Idle(); });
    }
    std::string Cell(const std::string& path, TTreeColumn column) {
        return Row(IndexOfPath(U16(path)))[TFolderTreeModel::ModelColumnOf(column)];
    }
    std::string Change(int64_t bytes) {
        return SignedSizeText(bytes, window->Format()).toStdString();
    }
    bool Shown(TTreeColumn column) {
        return !window->TreePanel().View().header()->isSectionHidden(
            TFolderTreeModel::ModelColumnOf(column));
    }
};

TEST(Compare, TheTreeShowsWhatChangedSinceAnEarlierScan) {
    CompareFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    f.Trigger("actDisplayBytes");
    EXPECT_FALSE(f.Shown(kTreeChange));
    EXPECT_FALSE(w.Action("actStopComparing")->isEnabled());
    ASSERT_TRUE(f.CompareWith(f.baseline));
    ASSERT_NE(w.Document().Comparison(), nullptr);
    for (const TTreeColumn column : {kTreeBefore, kTreeChange, kTreeChangePercent})
        EXPECT_TRUE(f.Shown(column)) << column;

    // A folder's change is the difference of its two totals: what was
    // removed below it counts.
    const struct {
        const char* path;
        int64_t change;
        const char* percent;  // empty: as the numbers give it
    } rows[] = {
        {"", 4000 - 5 + 100 - 4, ""},
        {"/sub", 4100, ""},
        {"/sub/deep/big.bin", 4000, "+400.0 %"},
        {"/sub/new.bin", 100, "new"},
        {"/few", -5, "-33.3 %"},
        {"/few/x1", 0, ""},
        {"/top.bin", -4, "-57.1 %"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path);
        // What did not change stays blank.
        EXPECT_EQ(f.Cell(f.data + r.path, kTreeChange), r.change ? f.Change(r.change) : "");
        if (*r.percent || !r.change) {
            EXPECT_EQ(f.Cell(f.data + r.path, kTreeChangePercent), r.percent);
        }
    }
    EXPECT_EQ(f.Cell(f.data + "/sub/new.bin", kTreeBefore), "");
    // The "Files in" group changes by its folder's own files: 120 then, 220 now.
    const QModelIndex sub = f.IndexOfPath(U16(f.data + "/sub"));
    int groups = 0;
    for (int row = 0; row < f.Model().rowCount(sub); ++row) {
        const auto cells = f.Row(f.Model().index(row, 0, sub));
        if (cells[0].rfind("[5 Files in", 0) != 0) continue;
        ++groups;
        EXPECT_EQ(cells[TFolderTreeModel::ModelColumnOf(kTreeChange)], f.Change(100));
        EXPECT_EQ(cells[TFolderTreeModel::ModelColumnOf(kTreeBefore)],
                  FormatSize(120, w.Format()).toStdString());
    }
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(f.Cell(f.data + "/top.bin", kTreeBefore), FormatSize(7, w.Format()).toStdString());
    EXPECT_TRUE(w.StatusText().startsWith(QString::fromStdString(f.Change(4091) + " since ")))
        << w.StatusText().toStdString();
    EXPECT_TRUE(w.StatusText().contains(QStringLiteral("(1 new, 1 removed files)")))
        << w.StatusText().toStdString();

    // The treemap colours the tiles by their change: big.bin grew to five
    // times its size (deep red); without the option, by its extension.
    const auto centre = [&](const std::string& path) {
        const TNodeId node = FindNodeByPath(*w.Tree(), U16(path));
        const std::optional<TTileRect> tile = w.TreemapPanel().Pointer().TileOf(node);
        EXPECT_TRUE(tile) << path;
        if (!tile) return QColor();
        return w.TreemapPanel().Widget().Image().pixelColor(int(tile->x + tile->width / 2),
                                                            int(tile->y + tile->height / 2));
    };
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Widget().HasDrawing(); }));
    const QColor grown = centre(f.data + "/sub/deep/big.bin");
    EXPECT_GT(grown.red(), 2 * grown.green()) << grown.name().toStdString();
    EXPECT_GT(grown.red(), 2 * grown.blue()) << grown.name().toStdString();
    EXPECT_TRUE(TileHint(*w.Tree(), FindNodeByPath(*w.Tree(), U16(f.data + "/sub/deep/big.bin")),
                         w.Format())
                    .endsWith(QStringLiteral("\nChange: ") +
                              QString::fromStdString(f.Change(4000)) +
                              QStringLiteral(" (+400.0 %)")));
    QAction* byChange = w.Action("actTreemapChangeColours");
    ASSERT_TRUE(byChange->isEnabled());
    byChange->trigger();
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Widget().HasDrawing(); }));
    EXPECT_NE(centre(f.data + "/sub/deep/big.bin"), grown);
    byChange->trigger();

    // Sorted by the change, the largest growth first.
    QHeaderView* header = w.TreePanel().View().header();
    emit header->sectionClicked(TFolderTreeModel::ModelColumnOf(kTreeChange));
    const QModelIndex root = f.Model().index(0, 0);
    ASSERT_EQ(f.Model().rowCount(root), 3);
    EXPECT_EQ(f.Row(f.Model().index(0, 0, root))[0], "sub");
    EXPECT_EQ(f.Row(f.Model().index(1, 0, root))[0], "top.bin");  // -4
    EXPECT_EQ(f.Row(f.Model().index(2, 0, root))[0], "few");      // -5

    // A filter compares what both scans keep: the baseline is read again
    // with it (.bin files: 1,007 bytes then, 5,103 now).
    f.Trigger("actFilterScanResults");
    f.Child<THistoryCombo>("cbFilterInclude").SetText(QStringLiteral("*.bin"));
    f.Trigger("actApplyFilter");
    ASSERT_TRUE(WaitUntil([&] { return w.Document().Idle() && w.Tree(); }));
    ASSERT_NE(w.Document().Comparison(), nullptr);
    EXPECT_EQ(f.Cell(f.data, kTreeChange), f.Change(5103 - 1007));
    f.Child<THistoryCombo>("cbFilterInclude").SetText(QString());
    f.Trigger("actApplyFilter");
    ASSERT_TRUE(WaitUntil([&] { return w.Document().Idle() && w.Tree(); }));
    EXPECT_EQ(f.Cell(f.data, kTreeChange), f.Change(4091));
    f.Trigger("actFilterScanResults");

    // A rescan of the folder is compared with the same scan.
    std::ofstream(f.data + "/few/x1") << "grown!";  // 5 bytes then, 6 now
    f.Trigger("actScan");
    ASSERT_TRUE(f.WaitForScan());
    ASSERT_TRUE(WaitUntil([&] { return w.Document().Idle() && w.Document().Comparison(); }));
    EXPECT_EQ(f.Cell(f.data + "/few/x1", kTreeChange), f.Change(1));
    EXPECT_EQ(f.Cell(f.data, kTreeChange), f.Change(4092));

    // Stopped: the columns go, and so does the order by them.
    ASSERT_TRUE(w.Action("actStopComparing")->isEnabled());
    f.Trigger("actStopComparing");
    EXPECT_EQ(w.Document().Comparison(), nullptr);
    EXPECT_FALSE(f.Shown(kTreeChange));
    EXPECT_NE(w.Tree()->SortColumn(), kTreeChange);
    EXPECT_EQ(f.Cell(f.data, kTreeChange), "");
    f.Trigger("actScan");
    ASSERT_TRUE(f.WaitForScan());
    ASSERT_TRUE(WaitUntil([&] { return w.Document().Idle(); }));
    EXPECT_EQ(w.Document().Comparison(), nullptr) << "a rescan after Stop is not compared";
}

// What cannot be compared says why and leaves the window as it was: a
// baseline of another folder, one that is not there.
TEST(Compare, ABaselineOfAnotherTargetIsRefused) {
    CompareFixture f;
    const std::string other = f.dir.File("other");
    testing::MakeTree(other, {{"one", 10}});
    const std::string otherCsv = f.dir.File("other.csv");
    const std::string job = std::string(PLENOVA_BINARY) + " '" + other + "' --export='" + otherCsv +
                            "' --configfolder='" + f.dir.File("jobconfig") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(("env -u DISPLAY -u QT_QPA_PLATFORM " + job).c_str()), 0);
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    const struct {
        std::string file;
        const char* says;
    } cases[] = {{otherCsv, "another target"}, {f.dir.File("missing.csv"), "cannot read"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testing::Messages messages;
        ASSERT_TRUE(f.CompareWith(c.file));
        EXPECT_EQ(w.Document().Comparison(), nullptr);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].find(c.says), std::string::npos) << messages.shown[0];
        EXPECT_FALSE(f.Shown(kTreeChange));
    }
    // A good baseline after them compares.
    ASSERT_TRUE(f.CompareWith(f.baseline));
    EXPECT_NE(w.Document().Comparison(), nullptr);
}

}  // namespace
}  // namespace plenova
