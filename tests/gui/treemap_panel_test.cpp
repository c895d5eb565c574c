// The treemap panel driven with the mouse and the window's actions: clicks
// select and reveal, double clicks zoom and unzoom, hovering describes the
// tile, redraws happen when something changed and only then.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gui/folder_tree_delegate.h"
#include "gui/folder_tree_view.h"
#include "gui/history_combo.h"
#include "gui/item_commands.h"
#include "gui/treemap_pointer.h"
#include "gui/treemap_widget.h"
#include "gui/window_fixture.h"
#include "views/node_lookup.h"
#include "views/tile_hint.h"

namespace plenova {
namespace {

using testing::WaitUntil;

struct TreemapFixture : testing::DataTreeFixture {
    TfrmPlenovaMain& OpenDrawn() {
        TfrmPlenovaMain& w = OpenScanned({data});
        EXPECT_TRUE(WaitUntil([&] { return w.TreemapPanel().Widget().HasDrawing(); }));
        return w;
    }
    TNodeId Node(const std::string& path) {
        return FindNodeByPath(*window->Tree(), std::u16string(path.begin(), path.end()));
    }
    // The middle of the node's tile in the current drawing.
    QPoint CentreOf(TNodeId node) {
        const std::optional<TTileRect> tile = window->TreemapPanel().Pointer().TileOf(node);
        EXPECT_TRUE(tile) << node;
        if (!tile) return {};
        const TTileRect& t = *tile;
        // Tiles are in the drawing's pixels, the mouse in the widget's: the
        // widget pixel nearest the centre whose drawing pixel is in the tile.
        const qreal scale = window->TreemapPanel().Widget().Scale();
        auto inside = [scale](float start, float length) {
            int k = static_cast<int>((start + length / 2) / scale);
            if (k * scale < std::trunc(start)) k = static_cast<int>(std::ceil(start / scale));
            return k;
        };
        return QPoint(inside(t.x, t.width), inside(t.y, t.height));
    }
    void Click(TNodeId node, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(&window->TreemapPanel().Widget(), Qt::LeftButton, modifiers,
                          CentreOf(node));
    }
    void DoubleClick(TNodeId node) {
        const QPoint at = CentreOf(node);
        QTest::mouseClick(&window->TreemapPanel().Widget(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(&window->TreemapPanel().Widget(), Qt::LeftButton, {}, at);
    }
    std::vector<TNodeId> Selected() { return window->Tree()->Nodes().SelectedNodes(); }
    QString Caption() { return Child<QLabel>("lblTreemapCaption").text(); }
};

TEST(TreemapPanel, ClicksSelectAndRevealCtrlToggles) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    const TNodeId big = f.Node(f.data + "/sub/deep/big.bin");
    const TNodeId top = f.Node(f.data + "/top.bin");
    f.Click(big);
    EXPECT_EQ(f.Selected(), std::vector<TNodeId>{big});
    // Revealed: its folders are opened in the tree and the row is current.
    EXPECT_TRUE(w.TreePanel().View().isExpanded(
        w.TreePanel().Model().IndexOf(f.Node(f.data + "/sub/deep"))));
    EXPECT_EQ(TFolderTreeModel::NodeOf(w.TreePanel().View().currentIndex()), big);
    EXPECT_TRUE(
        w.TreePanel().Status().PanelText(0).startsWith(QStringLiteral("Selected Files: 1 ")));

    f.Click(top, Qt::ControlModifier);
    EXPECT_EQ(f.Selected().size(), 2u);
    f.Click(top, Qt::ControlModifier);
    EXPECT_EQ(f.Selected(), std::vector<TNodeId>{big});
    f.Click(top);  // a plain click starts again
    EXPECT_EQ(f.Selected(), std::vector<TNodeId>{top});
}

// From the keyboard: Tab reaches the treemap, the arrows move between
// tiles (siblings left and right, parent up, largest child down), each
// announced as "name, size, share of parent"; Space selects, Enter zooms.
TEST(TreemapPanel, TheKeyboardMovesSelectsAndZooms) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    TTreemapWidget& map = w.TreemapPanel().Widget();
    EXPECT_EQ(map.focusPolicy(), Qt::StrongFocus);
    map.setFocus();
    ASSERT_TRUE(WaitUntil([&] { return map.hasFocus(); }));
    const TNodeId root = w.Tree()->TopLevelNodes().front();
    EXPECT_EQ(w.TreemapPanel().Pointer().HoveredNode(), root) << "the keys start on the source";
    const auto key = [&](Qt::Key k) {
        QTest::keyClick(&map, k);
        return w.TreemapPanel().Pointer().HoveredNode();
    };
    const TNodeId sub = f.Node(f.data + "/sub");  // the largest child
    EXPECT_EQ(key(Qt::Key_Down), sub);
    EXPECT_TRUE(map.accessibleName().startsWith(QStringLiteral("sub, ")))
        << map.accessibleName().toStdString();
    EXPECT_TRUE(map.accessibleName().endsWith(QStringLiteral(" % of parent")))
        << map.accessibleName().toStdString();
    const TNodeId next = key(Qt::Key_Right);
    EXPECT_NE(next, sub);
    EXPECT_EQ(w.Tree()->Nodes().Node(next).Parent, root);
    EXPECT_EQ(key(Qt::Key_Left), sub);
    EXPECT_EQ(key(Qt::Key_Left), sub) << "the first sibling stays";
    EXPECT_EQ(key(Qt::Key_Up), root);
    EXPECT_EQ(key(Qt::Key_Up), root) << "nothing above the source";
    key(Qt::Key_Down);
    QTest::keyClick(&map, Qt::Key_Space);
    EXPECT_EQ(f.Selected(), std::vector<TNodeId>{sub});
    QTest::keyClick(&map, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Root() == sub; }));
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Pointer().TileOf(sub).has_value(); }));
    EXPECT_EQ(key(Qt::Key_Up), sub) << "nothing above the zoomed folder";
}

// The hint of a symbolic link names its target, a broken one says so; a
// sparse file says that it is one (in the tree's tooltip too); a plain
// file's hint has no such line.
TEST(TreemapPanel, HintsNameLinkTargetsAndSparseFiles) {
    TreemapFixture f;
    std::filesystem::create_symlink("sub/a.txt", f.data + "/good");
    std::filesystem::create_symlink("nowhere", f.data + "/dead");
    std::ofstream(f.data + "/holes.img").close();
    std::filesystem::resize_file(f.data + "/holes.img", 1 << 30);
    TfrmPlenovaMain& w = f.OpenDrawn();
    const auto hint = [&](const std::string& name) {
        return TileHint(*w.Tree(), f.Node(f.data + "/" + name), w.Format());
    };
    EXPECT_TRUE(hint("good").endsWith(QStringLiteral("\nLink to: sub/a.txt")))
        << hint("good").toStdString();
    EXPECT_TRUE(hint("dead").endsWith(QStringLiteral("\nLink to: nowhere (broken link)")))
        << hint("dead").toStdString();
    EXPECT_FALSE(hint("top.bin").contains(QStringLiteral("Link to")));
    EXPECT_FALSE(hint("top.bin").contains(QStringLiteral("Sparse")));
    EXPECT_TRUE(hint("holes.img").contains(QStringLiteral("\nSparse file: ")))
        << hint("holes.img").toStdString();
    const QModelIndex holes = w.TreePanel().Model().IndexOf(f.Node(f.data + "/holes.img"));
    EXPECT_TRUE(holes.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("Sparse file: ")));
    EXPECT_TRUE(hint("top.bin").startsWith(QString::fromStdString(f.data + "/top.bin\nSize: ")));
}

// Right-click: on a selected tile the selection stays and the item menu
// opens; on another tile that tile alone is selected; beside the tiles the
// options menu opens.
TEST(TreemapPanel, RightClickSelectsByTheRuleAndOpensTheMenus) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    const TNodeId big = f.Node(f.data + "/sub/deep/big.bin");
    const TNodeId top = f.Node(f.data + "/top.bin");
    f.Click(big);
    f.Click(top, Qt::ControlModifier);
    auto rightClick = [&](QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                w.TreemapPanel().Widget().mapToGlobal(at));
        QApplication::sendEvent(&w.TreemapPanel().Widget(), &event);
    };
    QString menu;
    testing::ChooseInNextMenu({}, &menu);
    rightClick(f.CentreOf(top));
    EXPECT_EQ(menu, QStringLiteral("pmItems"));
    EXPECT_EQ(f.Selected().size(), 2u);
    // The item menu from the treemap carries the treemap's options, from the
    // tree (while the treemap shows) the zoom; the entries keep their numbers.
    std::vector<std::pair<QString, int>> entries;
    testing::ReadNextMenu(&entries);
    rightClick(f.CentreOf(top));
    auto numberOf = [&](const char* text) {
        for (const auto& [caption, number] : entries)
            if (caption == QString::fromUtf8(text)) return number;
        return -1;
    };
    EXPECT_EQ(numberOf("Open Terminal Here"), 12345000);
    EXPECT_EQ(numberOf("Plenova"), 12345005);
    EXPECT_EQ(numberOf("Show Treemap"), 12345006);
    EXPECT_EQ(numberOf("Show Folder and File Names on Treemap"), 12345009);
    EXPECT_EQ(numberOf("Zoom Treemap"), -1);
    entries.clear();
    testing::ReadNextMenu(&entries);
    w.Items().ShowMenu(&w.TreePanel().View(), QPoint(5, 5));
    EXPECT_EQ(numberOf("Zoom Treemap"), 12345010);
    EXPECT_EQ(numberOf("Unzoom Treemap"), 12345011);
    EXPECT_EQ(numberOf("Show Treemap"), -1);
    const TNodeId x1 = f.Node(f.data + "/few/x1");
    testing::ChooseInNextMenu({}, &menu);
    rightClick(f.CentreOf(x1));
    EXPECT_EQ(f.Selected(), std::vector<TNodeId>{x1});
    testing::ChooseInNextMenu(QStringLiteral("Show Folder and File Names on Treemap"), &menu);
    rightClick(QPoint(1, 1));
    EXPECT_EQ(menu, QStringLiteral("pmTreemap"));
    EXPECT_FALSE(w.Action("actShowTreemapFilenames")->isChecked());
}

TEST(TreemapPanel, DoubleClicksZoomInAndOutAndTheCaptionFollows) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    EXPECT_EQ(f.Caption().toStdString(), "[" + f.data + "]");
    auto& unzoom = f.Child<QToolButton>("sbUnzoom");
    EXPECT_FALSE(unzoom.isVisible());

    // A file in a "Files in" node: the zoom goes to that node.
    const TNodeId a = f.Node(f.data + "/sub/a.txt");
    const TNodeId group = w.Tree()->Nodes().Node(a).Parent;
    ASSERT_TRUE(w.Tree()->Nodes().Node(group).IsGroup());
    f.DoubleClick(a);
    EXPECT_EQ(w.TreemapPanel().Root(), group);
    EXPECT_EQ(f.Caption().toStdString(), "[4 Files in " + f.data + "/sub]");
    EXPECT_TRUE(unzoom.isVisible());
    EXPECT_EQ(f.Selected(), std::vector<TNodeId>{group});

    // On the zoom target again: one level out, past the group to its folder.
    f.DoubleClick(a);
    EXPECT_EQ(w.TreemapPanel().Root(), f.Node(f.data + "/sub"));
    EXPECT_EQ(f.Caption().toStdString(), "[" + f.data + "/sub]");
    // A folder's file: zoom into the folder that holds it.
    const TNodeId big = f.Node(f.data + "/sub/deep/big.bin");
    f.DoubleClick(big);
    EXPECT_EQ(w.TreemapPanel().Root(), f.Node(f.data + "/sub/deep"));

    // Unzoom steps out; at the top the zoom ends and the buttons go.
    f.Trigger("actUnzoom");
    EXPECT_EQ(w.TreemapPanel().Root(), f.Node(f.data + "/sub"));
    f.Trigger("actUnzoom");
    EXPECT_EQ(w.TreemapPanel().Root(), f.Node(f.data));
    f.Trigger("actUnzoom");
    EXPECT_EQ(w.TreemapPanel().Root(), kNoNode);
    EXPECT_FALSE(unzoom.isVisible());
    EXPECT_FALSE(w.Action("actUnzoom")->isEnabled());

    // F9 off ends a zoom; Reset (the "\" button) ends one too.
    f.DoubleClick(big);
    ASSERT_NE(w.TreemapPanel().Root(), kNoNode);
    f.Trigger("actShowTreemap");
    EXPECT_EQ(w.TreemapPanel().Root(), kNoNode);
    EXPECT_FALSE(w.Action("actZoom")->isEnabled());
    f.Trigger("actShowTreemap");
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Widget().HasDrawing(); }));
    f.DoubleClick(big);
    ASSERT_NE(w.TreemapPanel().Root(), kNoNode);
    f.Child<QToolButton>("sbResetTreeExpansion").click();
    EXPECT_EQ(w.TreemapPanel().Root(), kNoNode);
}

TEST(TreemapPanel, HoverShowsThePathInTheStatusAndAHint) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    const TNodeId big = f.Node(f.data + "/sub/deep/big.bin");
    QTest::mouseMove(&w.TreemapPanel().Widget(), f.CentreOf(big));
    EXPECT_EQ(w.TreemapPanel().Pointer().HoveredNode(), big);
    EXPECT_EQ(w.TreePanel().Status().PanelText(1).toStdString(), f.data + "/sub/deep/big.bin");
    ASSERT_TRUE(WaitUntil([] { return QToolTip::isVisible(); }, 2000));
    const QString hint = QToolTip::text();
    EXPECT_TRUE(hint.startsWith(QString::fromStdString(f.data + "/sub/deep/big.bin\nSize: ")))
        << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("\nAllocated: "))) << hint.toStdString();
    // Beside the drawing (the black border): nothing under the mouse.
    QTest::mouseMove(&w.TreemapPanel().Widget(), QPoint(1, 1));
    EXPECT_EQ(w.TreemapPanel().Widget().Hovered(), kNoTile);
    EXPECT_TRUE(w.TreePanel().Status().PanelText(1).isEmpty());
}

// The drawing is made in the screen's pixels: on a screen scaled to 200 %
// (the suite runs once more with QT_SCALE_FACTOR=2) it holds twice the
// pixels each way, and the mouse still finds its tiles.
TEST(TreemapPanel, DrawsInTheScreensPixels) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    TTreemapWidget& map = w.TreemapPanel().Widget();
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const qreal ratio = factor ? std::atof(factor) : 1.0;
    EXPECT_EQ(map.devicePixelRatioF(), ratio);
    EXPECT_EQ(map.Scale(), ratio);
    EXPECT_EQ(map.Image().size(), map.size() * ratio);
    // The lists' font: fontheight4 (12) in device-independent pixels, so as
    // many more of the screen's as it is scaled; rows its text's height + 7.
    const QWidget& view = w.TreePanel().View();
    EXPECT_EQ(view.font().pixelSize(), 12);
    EXPECT_EQ(view.font().pixelSize() * view.devicePixelRatioF(), 12 * ratio);
    EXPECT_EQ(w.TreePanel().Delegate().RowHeight(), QFontMetrics(view.font()).height() + 7);
    // Moved to another screen, the lists size their font from fontheight4
    // for it again (here the same screen: back to what it gives).
    QFont odd = w.TreePanel().View().font();
    odd.setPixelSize(30);
    w.TreePanel().View().setFont(odd);
    ASSERT_NE(w.windowHandle(), nullptr);
    emit w.windowHandle()->screenChanged(w.windowHandle()->screen());
    EXPECT_EQ(view.font().pixelSize(), 12);
    // Sent to the widget itself: the offscreen screen is smaller than the
    // window, and the toolkit's own scaling of positions beyond its edge
    // is not what is tested here.
    for (const char* name : {"/sub/deep/big.bin", "/top.bin", "/few/x1"}) {
        SCOPED_TRACE(name);
        const TNodeId node = f.Node(f.data + name);
        const QPoint at = f.CentreOf(node);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(map.mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&map, &move);
        EXPECT_EQ(w.TreemapPanel().Pointer().HoveredNode(), node);
    }
}

TEST(TreemapPanel, RedrawsOnceForOneSizeAndOnlyWhenSomethingChanged) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    TTreemapWidget& map = w.TreemapPanel().Widget();
    const int before = w.TreemapPanel().Drawings();
    // Two resizes that end at one new size: one drawing once it has held.
    const QSize size = map.size();
    w.resize(w.width() + 40, w.height());
    w.resize(w.width() + 20, w.height());
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Drawings() == before + 1; }, 3000));
    EXPECT_NE(map.Image().size(), size * map.devicePixelRatioF());
    EXPECT_EQ(map.Image().size(), map.size() * map.devicePixelRatioF());
    QTest::qWait(300);
    EXPECT_EQ(w.TreemapPanel().Drawings(), before + 1);
    // The same size again draws nothing; an option of the drawing does.
    w.TreemapPanel().Redraw(false, false);
    EXPECT_EQ(w.TreemapPanel().Drawings(), before + 1);
    f.Trigger("actShowTreemapFilenames");
    EXPECT_EQ(w.TreemapPanel().Drawings(), before + 2);
    // The settings read again: a changed gradient draws again, the same not.
    f.config->Ini().WriteInteger(kMainSection, "GradientEnabled", 0);
    w.ReadSettings();
    EXPECT_EQ(w.TreemapPanel().Drawings(), before + 3);
    w.ReadSettings();
    EXPECT_EQ(w.TreemapPanel().Drawings(), before + 3);
}

TEST(TreemapPanel, ZoomFollowsARescanByPathAndApplyFilterDropsIt) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    f.DoubleClick(f.Node(f.data + "/sub/deep/big.bin"));
    ASSERT_EQ(w.TreemapPanel().Root(), f.Node(f.data + "/sub/deep"));
    f.Trigger("actScan");  // F5: the same folder again, a new tree
    ASSERT_TRUE(f.WaitForScan());
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Widget().HasDrawing(); }));
    EXPECT_EQ(w.TreemapPanel().Root(), f.Node(f.data + "/sub/deep"));
    EXPECT_EQ(f.Caption().toStdString(), "[" + f.data + "/sub/deep]");

    f.Trigger("actFilterScanResults");
    f.Child<THistoryCombo>("cbFilterInclude").SetText(QStringLiteral("*.txt"));
    f.Trigger("actApplyFilter");
    ASSERT_TRUE(WaitUntil([&] { return w.Tree() && w.TreemapPanel().Widget().HasDrawing(); }));
    EXPECT_EQ(w.TreemapPanel().Root(), kNoNode);
    // The new drawing's tiles belong to the new tree: hovering works.
    const TNodeId a = f.Node(f.data + "/sub/a.txt");
    QTest::mouseMove(&w.TreemapPanel().Widget(), f.CentreOf(a));
    EXPECT_EQ(w.TreemapPanel().Pointer().HoveredNode(), a);
}

// The zoom stays while the disk changes below it (the result follows the
// disk), and goes with the folder it showed.
TEST(TreemapPanel, ZoomStaysWhileTheDiskChangesAndGoesWithItsFolder) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    f.DoubleClick(f.Node(f.data + "/sub/deep/big.bin"));
    ASSERT_EQ(w.TreemapPanel().Root(), f.Node(f.data + "/sub/deep"));
    const int drawings = w.TreemapPanel().Drawings();
    std::ofstream(f.data + "/sub/deep/more.bin") << std::string(700, 'm');
    ASSERT_TRUE(WaitUntil([&] {
        return w.TreemapPanel().Drawings() > drawings && w.Document().Idle() &&
               w.TreemapPanel().Widget().HasDrawing();
    }));
    EXPECT_EQ(w.TreemapPanel().Root(), f.Node(f.data + "/sub/deep"));
    EXPECT_EQ(f.Caption().toStdString(), "[" + f.data + "/sub/deep]");
    std::filesystem::remove_all(f.data + "/sub/deep");
    ASSERT_TRUE(WaitUntil([&] {
        return w.Document().Idle() && w.Tree() && f.Node(f.data + "/sub/deep") == kNoNode &&
               w.TreemapPanel().Widget().HasDrawing();
    }));
    EXPECT_EQ(w.TreemapPanel().Root(), kNoNode);
    EXPECT_EQ(f.Caption().toStdString(), "[" + f.data + "]");  // drawn again, not outlined
}

// What went from the disk is outlined in red where it was, the rest staying
// in place, until the treemap is drawn again (the mouse on it); an item
// that comes is drawn at once.
TEST(TreemapPanel, RemovedItemsAreOutlinedWhereTheyWere) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    TTreemapWidget& widget = w.TreemapPanel().Widget();
    const TNodeId big = f.Node(f.data + "/sub/deep/big.bin");
    const TTileRect tile = *w.TreemapPanel().Pointer().TileOf(big);
    const TTileIndex bigTile = widget.Tiles().Find(w.Tree()->ItemOf(big));
    const QPoint centre = f.CentreOf(big);
    const int drawings = w.TreemapPanel().Drawings();
    std::filesystem::remove(f.data + "/sub/deep/big.bin");
    ASSERT_TRUE(WaitUntil([&] { return w.Document().Idle() && !widget.Marked().empty(); }));
    EXPECT_EQ(widget.Marked(), std::vector<TTileIndex>{bigTile});  // the tile it had
    EXPECT_EQ(w.TreemapPanel().Drawings(), drawings);              // nothing moved
    const QImage shown = widget.grab().toImage();
    EXPECT_EQ(shown.pixelColor(int(tile.x) + 1, int(tile.y + tile.height / 2)), QColor(Qt::red));
    QTest::mouseMove(&widget, centre);
    EXPECT_TRUE(WaitUntil([&] { return w.TreemapPanel().Drawings() > drawings; }));
    EXPECT_TRUE(widget.Marked().empty());
    const TNodeId few = f.Node(f.data + "/few/x1");
    QTest::mouseMove(&widget, f.CentreOf(few));
    EXPECT_EQ(w.TreemapPanel().Pointer().HoveredNode(), few);
    // Something new: drawn again at once.
    const int before = w.TreemapPanel().Drawings();
    std::ofstream(f.data + "/fresh.bin") << std::string(900, 'f');
    EXPECT_TRUE(WaitUntil([&] { return w.TreemapPanel().Drawings() > before; }));
    EXPECT_TRUE(widget.Marked().empty());
}

// A treemap drawn on a worker (a large tree: the window holds still while
// it is drawn) is not drawn again for each change of the disk, only when
// the user comes to it.
TEST(TreemapPanel, ALargeTreemapWaitsForTheUserAfterAChangeOfTheDisk) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.OpenDrawn();
    w.TreemapPanel().SetWorkerRecords(1);
    bool drawing = false;
    QObject::connect(&w.Document(), &TResultDocument::ModeChanged, &w.TreemapPanel(),
                     [&](TWindowMode mode) { drawing = drawing || mode == TWindowMode::Drawing; });
    const int drawings = w.TreemapPanel().Drawings();
    std::ofstream(f.data + "/fresh.bin") << std::string(900, 'f');
    ASSERT_TRUE(
        WaitUntil([&] { return w.Document().Idle() && f.Node(f.data + "/fresh.bin") != kNoNode; }));
    QTest::qWait(300);
    EXPECT_FALSE(drawing);
    EXPECT_EQ(w.TreemapPanel().Drawings(), drawings);
    EXPECT_TRUE(w.TreemapPanel().Widget().HasDrawing());  // the last one, until the user comes
    QTest::mouseMove(&w.TreemapPanel().Widget(), QPoint(20, 20));
    EXPECT_TRUE(WaitUntil([&] { return w.TreemapPanel().Drawings() > drawings; }));
    EXPECT_TRUE(drawing);
}

// A large store's treemap is drawn on a worker from the records: the tree
// stays the one the view shows, built no further than it was opened, its
// selection and expansion untouched, and the window was never blocked.
TEST(TreemapPanel, ALargeTreeIsDrawnOnAWorkerFromTheRecords) {
    TreemapFixture f;
    TfrmPlenovaMain& w = f.Open({f.data});
    w.TreemapPanel().SetWorkerRecords(0);  // every store counts as large
    ASSERT_TRUE(f.WaitForScan());
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Widget().HasDrawing(); }));
    const TFolderTree* drawn = w.Tree();
    EXPECT_FALSE(drawn->FullyBuilt()) << "nothing was opened below the source";
    EXPECT_TRUE(w.Action("actScan")->isEnabled());
    const TNodeId big = f.Node(f.data + "/sub/deep/big.bin");
    f.Click(big);
    EXPECT_EQ(f.Selected(), std::vector<TNodeId>{big});

    // Redrawn again (an option): the same tree, the selection and the
    // opened folders with it.
    const int drawings = w.TreemapPanel().Drawings();
    f.Trigger("actShowTreemapFilenames");
    EXPECT_EQ(w.StatusText(), QStringLiteral("Show Treemap..."));
    EXPECT_FALSE(w.Action("actExport")->isEnabled());
    f.Trigger("actShowTreemapFilenames");  // asked again meanwhile: drawn after
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Drawings() == drawings + 2; }));
    EXPECT_EQ(w.Tree(), drawn);
    EXPECT_FALSE(w.Tree()->FullyBuilt());
    EXPECT_EQ(f.Selected(), std::vector<TNodeId>{big});
    EXPECT_TRUE(w.TreePanel().View().isExpanded(
        w.TreePanel().Model().IndexOf(f.Node(f.data + "/sub/deep"))));
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Scan complete")));
    QTest::mouseMove(&w.TreemapPanel().Widget(), f.CentreOf(f.Node(f.data + "/top.bin")));
    EXPECT_EQ(w.TreemapPanel().Pointer().HoveredNode(), f.Node(f.data + "/top.bin"));

    // Apply Filter on the File View page: the list loads once the drawing
    // that follows the filter has ended.
    f.Child<QTabWidget>("PageControl1").setCurrentIndex(1);
    QSignalSpy shown(&w.FileView(), &TFileViewPanel::Shown);
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
    shown.clear();
    w.Action("actApplyFilter")->trigger();
    EXPECT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
}

}  // namespace
}  // namespace plenova
