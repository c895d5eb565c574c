#include "gui/main_window.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "app/portable_devices.h"
#include "gui/column_menu.h"
#include "gui/detached_process.h"
#include "gui/drive_arrival.h"
#include "gui/file_dialogs.h"
#include "gui/file_items_mime.h"
#include "gui/folder_tree_view.h"
#include "gui/history_combo.h"
#include "gui/live_results.h"
#include "gui/message_dialog.h"
#include "gui/select_multiple_dialog.h"
#include "gui/target_list.h"
#include "gui/theme.h"
#include "gui/treemap_panel.h"
#include "gui/treemap_widget.h"
#include "gui/unread_folders_dialog.h"
#include "gui/window_fixture.h"
#include "live/device_arrival.h"
#include "ntfs/fixture.h"
#include "platform/account_names.h"
#include "shell/item_launch.h"
#include "shell/private_bus.h"
#include "shell/stand_in_opener.h"
#include "walk/fake_portable_device.h"

namespace plenova {
namespace {

using testing::BigTree;
using testing::MakeDataTree;
using testing::MakeTree;
using testing::Messages;
using testing::WaitUntil;
using testing::WindowFixture;

namespace fs = std::filesystem;

std::u16string U16(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

TEST(MainWindow, StartUpScanShowsTheTreeAndItsLabels) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    EXPECT_EQ(w.windowTitle().toStdString(), "[" + data + "] - Plenova");
    EXPECT_EQ(w.TargetList().currentText(), QStringLiteral("<Select Folder...>"));
    EXPECT_EQ(w.Requests().DriveLabels().lblDrive, QStringLiteral("<Folder>"));
    EXPECT_EQ(w.Requests().DriveLabels().lblDriveSerial.toStdString(), data);
    ASSERT_EQ(f.Model().rowCount(), 1);
    const QModelIndex root = f.Model().index(0, 0);
    EXPECT_TRUE(w.TreePanel().View().isExpanded(root)) << "the only source opens";
    EXPECT_EQ(f.Row(root)[0], data);
    EXPECT_EQ(f.Model().rowCount(root), 3);
    const QModelIndex sub = f.IndexOfPath(U16(data + "/sub"));
    ASSERT_EQ(f.Model().rowCount(sub), 2);
    std::vector<std::string> names;
    for (int row = 0; row < 2; ++row)
        names.push_back(f.Row(f.Model().index(row, 0, sub))[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"[4 Files in " + data + "/sub]", "deep"}))
        << "four files of 4 KB allocate more than deep/";
    // A first start shows the columns in their design order and widths.
    const QHeaderView* header = w.TreePanel().View().header();
    for (int section = 0; section < kTreeColumnCount; ++section)
        EXPECT_EQ(header->visualIndex(section), section);
    EXPECT_EQ(header->sectionSize(TFolderTreeModel::ModelColumnOf(kTreeModified)), 150);
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("btnCancel"))->isVisible());
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("btnScan"))->isEnabled());
    for (const char* action : {"actSelectParent", "actExpandAll", "actResetTreeExpansion"})
        EXPECT_TRUE(w.Action(action)->isEnabled()) << action;
}

// Selected rows of the lists: grey 200 with dark text in the light look;
// in the dark look the highlight at 0.8 of its luminance.
TEST(MainWindow, SelectedRowsInTheLooksColours) {
    testing::DataTreeFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    TFolderTreeView& view = w.TreePanel().View();
    const QModelIndex few = f.IndexOfPath(U16(f.data + "/few"));
    ASSERT_TRUE(few.isValid());
    view.selectionModel()->setCurrentIndex(
        few, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A cell of figures, right-aligned: its left edge is background.
    const QModelIndex cell = few.siblingAtColumn(2);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ApplyPlenovaTheme(dark, false);
        QApplication::processEvents();
        const QImage shown = view.viewport()->grab().toImage();
        const QRect rect = view.visualRect(cell);
        const QColor background = shown.pixelColor(rect.left() + 3, rect.center().y());
        const QColor expected = dark ? QColor(0x26, 0x51, 0xA2) : QColor(200, 200, 200);
        EXPECT_LE(std::abs(background.red() - expected.red()), 6)
            << background.name().toStdString();
        EXPECT_LE(std::abs(background.green() - expected.green()), 6);
        EXPECT_LE(std::abs(background.blue() - expected.blue()), 6);
    }
    ApplyPlenovaTheme(false, false);
}

TEST(MainWindow, SelectionTotalsAndParentNavigation) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    QItemSelectionModel* selection = w.TreePanel().View().selectionModel();
    const QModelIndex c = f.IndexOfPath(U16(data + "/sub/c.txt"));
    ASSERT_TRUE(c.isValid());
    selection->setCurrentIndex(c, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(w.TreePanel().Status().PanelText(0).startsWith(
        QStringLiteral("Selected Files: 1  Total Size: 30 Bytes  Allocated: ")));

    // The path under the mouse goes to the second panel, beside the first.
    QWidget* viewport = w.TreePanel().View().viewport();
    QTest::mouseMove(viewport,
                     w.TreePanel().View().visualRect(f.IndexOfPath(U16(data + "/few"))).center());
    EXPECT_EQ(w.TreePanel().Status().PanelText(1).toStdString(), data + "/few");
    const auto panels = w.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^sbTreePanel")));
    ASSERT_EQ(panels.size(), 2);
    EXPECT_GE(panels[1]->x(), panels[0]->x() + panels[0]->width());

    // F6: the folder, not the group; F7: back to the file.
    f.Trigger("actSelectParent");
    const QModelIndex sub = f.IndexOfPath(U16(data + "/sub"));
    EXPECT_EQ(selection->selectedRows(), QModelIndexList{sub});
    EXPECT_TRUE(w.TreePanel().Status().PanelText(0).startsWith(
        QStringLiteral("Selected Files: 5  Total Size: ")));
    ASSERT_TRUE(w.Action("actReselectChild")->isEnabled());
    f.Trigger("actReselectChild");
    EXPECT_EQ(selection->selectedRows(), QModelIndexList{f.IndexOfPath(U16(data + "/sub/c.txt"))});
    EXPECT_FALSE(w.Action("actReselectChild")->isEnabled());

    // The keypad's "/" is Select Parent, before the view's own keys.
    w.TreePanel().View().setFocus();
    QTest::keyClick(&w.TreePanel().View(), Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(selection->selectedRows(), QModelIndexList{f.IndexOfPath(U16(data + "/sub"))});
    QTest::keyClick(&w.TreePanel().View(), Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(selection->selectedRows(), QModelIndexList{f.IndexOfPath(U16(data + "/sub/c.txt"))});

    // A source root has no parent: the selection stays.
    const QModelIndex root = f.Model().index(0, 0);
    selection->setCurrentIndex(root,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    f.Trigger("actSelectParent");
    EXPECT_EQ(selection->selectedRows(), QModelIndexList{root});

    // Reset collapses all but the single source; Expand All opens everything.
    f.Trigger("actExpandAll");
    EXPECT_TRUE(w.TreePanel().View().isExpanded(f.IndexOfPath(U16(data + "/sub/deep"))));
    f.Trigger("actResetTreeExpansion");
    EXPECT_FALSE(w.TreePanel().View().isExpanded(f.IndexOfPath(U16(data + "/sub"))));
    EXPECT_TRUE(w.TreePanel().View().isExpanded(f.Model().index(0, 0)));
    EXPECT_TRUE(selection->selectedRows().isEmpty());
}

// Rows selected inside folded folders reach the view when their folder
// opens; a plain click, on a row or beside the rows, deselects them with
// everything else.
TEST(MainWindow, SelectionInsideFoldedFoldersFollowsTheFlags) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    TFolderTreeView& view = w.TreePanel().View();
    QItemSelectionModel* selection = view.selectionModel();
    auto selectTexts = [&] {
        w.TreePanel().SelectFilesOfExtensions({QStringLiteral(".txt")});
        ASSERT_TRUE(
            w.TreePanel().Status().PanelText(0).startsWith(QStringLiteral("Selected Files: 3 ")));
    };
    const QModelIndex sub = f.IndexOfPath(U16(data + "/sub"));
    ASSERT_FALSE(view.isExpanded(sub));
    selectTexts();
    EXPECT_TRUE(selection->selectedRows().isEmpty());

    view.expandRecursively(sub);
    QModelIndexList texts;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        texts << f.IndexOfPath(U16(data + "/sub/" + name));
    ASSERT_TRUE(WaitUntil([&] { return selection->selectedRows().size() == 3; }));
    for (const QModelIndex& text : texts)
        EXPECT_TRUE(selection->isSelected(text)) << text.data().toString().toStdString();

    view.collapse(sub);
    const QModelIndex root = f.Model().index(0, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(root).center());
    EXPECT_EQ(w.Tree()->Nodes().SelectedNodes(),
              std::vector<TNodeId>{TFolderTreeModel::NodeOf(root)});

    selectTexts();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(view.viewport()->width() / 2, view.viewport()->height() - 3));
    EXPECT_TRUE(w.Tree()->Nodes().SelectedNodes().empty());
    EXPECT_FALSE(
        w.TreePanel().Status().PanelText(0).startsWith(QStringLiteral("Selected Files: 3 ")));
}

// The treemap and the file types keep a share of the page, not pixels: a
// larger window shows a larger treemap, and a dragged divider keeps its
// share across a restart.
TEST(MainWindow, TheTreemapKeepsItsShareOfTheWindow) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    const auto share = [](QSplitter& splitter) {
        const QList<int> sizes = splitter.sizes();
        return double(sizes[1]) / (sizes[0] + sizes[1]);
    };
    {
        TfrmPlenovaMain& w = f.OpenScanned({data});
        auto& treemap = *w.findChild<QSplitter*>(QStringLiteral("splTreemap"));
        auto& types = *w.findChild<QSplitter*>(QStringLiteral("splExt"));
        for (const QSize size : {QSize(1000, 700), QSize(1600, 1100)}) {
            w.resize(size);
            QApplication::processEvents();
            EXPECT_NEAR(share(treemap), 0.4, 0.02) << size.height();
            EXPECT_NEAR(share(types), 0.38, 0.02) << size.width();
        }
        // A drag of the divider up to about half the height.
        QSplitterHandle* handle = treemap.handle(1);
        const QPoint middle = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        QMouseEvent move(
            QEvent::MouseMove, QPointF(middle.x(), middle.y() - treemap.height() / 10),
            handle->mapToGlobal(QPointF(middle.x(), middle.y() - treemap.height() / 10)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {},
                            QPoint(middle.x(), middle.y() - treemap.height() / 10));
        const double dragged = share(treemap);
        EXPECT_NEAR(dragged, 0.5, 0.03);
        w.resize(1200, 800);
        QApplication::processEvents();
        EXPECT_NEAR(share(treemap), dragged, 0.02);
        f.Close();
    }
    TfrmPlenovaMain& again = f.OpenScanned({data});
    again.resize(900, 900);
    QApplication::processEvents();
    EXPECT_NEAR(share(*again.findChild<QSplitter*>(QStringLiteral("splTreemap"))), 0.5, 0.04);
}

TEST(MainWindow, StateSurvivesARestart) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    {
        TfrmPlenovaMain& w = f.OpenScanned({data});
        QHeaderView* header = w.TreePanel().View().header();
        const int size = TFolderTreeModel::ModelColumnOf(kTreeSize);
        // A click on "Size" sorts by it, largest first.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(size) + 5, header->height() / 2));
        EXPECT_EQ(w.Tree()->SortColumn(), kTreeSize);
        EXPECT_TRUE(w.Tree()->SortDescending());
        EXPECT_EQ(header->sortIndicatorSection(), size);
        // A rescan comes in that order.
        f.Trigger("actScan");
        ASSERT_TRUE(f.WaitForScan());
        EXPECT_EQ(w.Tree()->SortColumn(), kTreeSize);
        EXPECT_EQ(header->sortIndicatorSection(), size);
        header->resizeSection(size, 133);
        header->moveSection(header->visualIndex(TFolderTreeModel::ModelColumnOf(kTreeFiles)), 1);
        f.Trigger("actDisplayKB");
        EXPECT_EQ(f.Row(f.IndexOfPath(U16(data + "/top.bin")))[size], "0.0 KB");
        f.Trigger("actAutoScan");  // off
        // The Linux details start hidden; the header's menu shows Owner.
        const int owner = TFolderTreeModel::ModelColumnOf(kTreeOwner);
        EXPECT_TRUE(header->isSectionHidden(owner));
        EXPECT_TRUE(header->isSectionHidden(TFolderTreeModel::ModelColumnOf(kTreePermissions)));
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            for (QAction* action : menu->actions()) {
                offered << action->text();
                if (action->text() == QStringLiteral("Owner")) action->trigger();
            }
            EXPECT_FALSE(menu->actions().front()->isEnabled()) << "the names always show";
            menu->close();
        });
        ShowColumnMenu(header, QPoint(10, 10), 0);
        EXPECT_EQ(offered.size(), kTreeColumnCount);
        EXPECT_TRUE(offered.contains(QStringLiteral("Permissions")));
        EXPECT_FALSE(header->isSectionHidden(owner));
        // Ctrl + wheel: one step down makes the list font smaller.
        QWheelEvent wheel(QPointF(10, 10), w.TreePanel().View().mapToGlobal(QPointF(10, 10)), {},
                          QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(w.TreePanel().View().viewport(), &wheel);
        EXPECT_EQ(w.TreePanel().View().FontHeight(), 11);
        f.Close();  // saves
        EXPECT_EQ(TIniFile(f.ConfigPath()).ReadString(kMainSection, "col2width"), "133");
    }
    TfrmPlenovaMain& again = f.OpenScanned({data});
    EXPECT_EQ(again.Tree()->SortColumn(), kTreeSize);
    EXPECT_EQ(
        again.TreePanel().View().header()->sectionSize(TFolderTreeModel::ModelColumnOf(kTreeSize)),
        133);
    EXPECT_EQ(
        again.TreePanel().View().header()->visualIndex(TFolderTreeModel::ModelColumnOf(kTreeFiles)),
        1);
    EXPECT_TRUE(again.Action("actDisplayKB")->isChecked());
    EXPECT_EQ(again.Format().unit, TSizeUnit::KB);
    EXPECT_FALSE(again.Action("actAutoScan")->isChecked());
    EXPECT_EQ(again.TreePanel().View().FontHeight(), 11);
    const QHeaderView* againHeader = again.TreePanel().View().header();
    const int owner = TFolderTreeModel::ModelColumnOf(kTreeOwner);
    EXPECT_FALSE(againHeader->isSectionHidden(owner));
    EXPECT_TRUE(againHeader->isSectionHidden(TFolderTreeModel::ModelColumnOf(kTreeGroup)));
    EXPECT_EQ(f.Row(f.IndexOfPath(U16(data + "/top.bin")))[owner],
              UserNameOf(::geteuid()).value_or(std::to_string(::geteuid())));
    const TIniFile ini(f.ConfigPath());
    EXPECT_EQ(ini.ReadString(kMainSection, "vst_header_SortColumn"), "2");
    EXPECT_EQ(ini.ReadString(kMainSection, "actDisplayKB_Checked"), "TRUE");
    EXPECT_FALSE(ini.ReadString(kMainSection, "Geometry").empty());
}

// "File manager menus" (on by default) registers at the first show, removes
// the registration when switched off and writes it again when switched
// on; each toggle is saved at once.
TEST(MainWindow, FileManagerMenusFollowTheOption) {
    WindowFixture f;
    TfrmPlenovaMain& w = f.Open();
    const std::filesystem::path entry =
        std::string(std::getenv("XDG_DATA_HOME")) + "/applications/plenova.desktop";
    auto saved = [&] {
        return TIniFile(f.ConfigPath()).ReadString(kMainSection, "actWindowsContextMenu_Checked");
    };
    QAction* option = w.Action("actWindowsContextMenu");
    ASSERT_TRUE(option);
    EXPECT_EQ(option->text(), "File manager menus");
    ASSERT_TRUE(option->isChecked());
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(entry); }));
    option->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(entry) && saved() == "FALSE"; }));
    option->trigger();
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(entry) && saved() == "TRUE"; }));
}

// A double click hands the file's exact bytes to the desktop's opener,
// started in the file's folder; a program found by the scan is shown in
// its folder, never started.
TEST(MainWindow, OpeningHandsTheExactFileToTheDesktop) {
    testing::StandInOpener opener;
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    ::chmod((data + "/few/x1").c_str(), 0755);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    auto activate = [&](const std::string& path) {
        const QModelIndex index = f.IndexOfPath(U16(path));
        EXPECT_TRUE(index.isValid()) << path;
        emit w.TreePanel().View().FileActivated(TFolderTreeModel::NodeOf(index));
        return opener.Log();
    };
    EXPECT_EQ(activate(data + "/top.bin"), data + "\n" + FileUri(data + "/top.bin") + "\n");
    EXPECT_EQ(activate(data + "/few/x1"), data + "\n" + FileUri(data + "/few") + "\n");
}

// A window on the usual data tree (MakeDataTree), scanned, and what its
// root counts of files as the tree shows it ("" while the result is busy).
struct ScannedDataTree : testing::DataTreeFixture {
    TfrmPlenovaMain& w = OpenScanned({data});
    std::string RootFiles() {
        return w.Document().Idle() && w.Tree()
                   ? Row(Model().index(0, 0))[TFolderTreeModel::ModelColumnOf(kTreeFiles)]
                   : std::string();
    }
};

// After the scan the result follows the disk: a new file and a deleted
// folder reach the tree and its totals without a rescan.
TEST(MainWindow, ChangesOnTheDiskReachTheResultWithoutARescan) {
    ScannedDataTree f;
    TfrmPlenovaMain& w = f.w;
    const std::string& data = f.data;
    auto rootFiles = [&] { return f.RootFiles(); };
    ASSERT_EQ(rootFiles(), "9");
    std::ofstream(data + "/new.bin") << std::string(5000, 'n');
    ASSERT_TRUE(WaitUntil([&] { return rootFiles() == "10"; })) << rootFiles();
    EXPECT_TRUE(f.IndexOfPath(U16(data + "/new.bin")).isValid());
    // The totals of all sources (the header's) follow too.
    EXPECT_EQ(w.Document().Result()->Session->rootmftmulti().SubFoldersNumFiles(), 10);
    // A new folder with folders in it is walked whole (the scan that made
    // the store is over: nothing reports to it).
    fs::create_directories(data + "/fresh/inner");
    std::ofstream(data + "/fresh/inner/f.bin") << "fresh";
    ASSERT_TRUE(WaitUntil([&] { return rootFiles() == "11"; })) << rootFiles();
    fs::remove_all(data + "/fresh");
    fs::remove_all(data + "/sub");
    ASSERT_TRUE(WaitUntil([&] { return rootFiles() == "5"; })) << rootFiles();
    EXPECT_FALSE(f.IndexOfPath(U16(data + "/sub")).isValid());
}

// Following the disk turned off and on again while a result is shown: off,
// nothing is watched and the result stays; on, it is watched again and
// what changed meanwhile is found.
TEST(MainWindow, FollowingTheDiskCanBeTurnedOffAndOn) {
    ScannedDataTree f;
    const std::string& data = f.data;
    auto rootFiles = [&] { return f.RootFiles(); };
    auto* live = f.w.findChild<TLiveResults*>();
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return live->Watched() == 1; }));
    live->SetEnabled(false);
    EXPECT_EQ(live->Watched(), 0u);
    std::ofstream(data + "/while-off.bin") << "off";
    QTest::qWait(600);
    EXPECT_EQ(rootFiles(), "9");
    live->SetEnabled(true);
    EXPECT_EQ(live->Watched(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return rootFiles() == "10"; })) << rootFiles();
}

// The tree keeps its place while the disk changes: the row at the top
// stays at the top (the view was scrolled back to the selection before).
TEST(MainWindow, TheTreeKeepsItsPlaceWhileTheDiskChanges) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/d%03d", i);
        fs::create_directories(data + name);
        std::ofstream(data + name + "/f") << std::string(size_t(1000 + i), 'x');
    }
    TfrmPlenovaMain& w = f.OpenScanned({data});
    TFolderTreeView& view = w.TreePanel().View();
    view.resize(600, 300);
    const QModelIndex middle = f.IndexOfPath(U16(data + "/d150"));
    ASSERT_TRUE(middle.isValid());
    view.scrollTo(middle, QAbstractItemView::PositionAtTop);
    auto topRow = [&] {
        const QModelIndex top = view.indexAt(QPoint(5, 5));
        return top.isValid() ? top.data().toString().toStdString() : std::string();
    };
    const std::string before = topRow();
    ASSERT_EQ(before, "d150");
    const int64_t files = w.Document().Result()->Session->rootmftmulti().SubFoldersNumFiles();
    std::ofstream(data + "/d010/new") << "new";
    ASSERT_TRUE(WaitUntil([&] {
        return w.Document().Idle() && w.Tree() &&
               w.Document().Result()->Session->rootmftmulti().SubFoldersNumFiles() == files + 1;
    }));
    QApplication::processEvents();
    EXPECT_EQ(topRow(), before);
}

// A writer that never pauses long still has its changes read while it
// writes (at most 2 s after the first one not yet read), not only once it
// stops: a new file every 100 ms until the result shows one, for at most
// 20 s (a machine under load may take its time; waiting for a pause of
// 250 ms alone would never show one).
TEST(MainWindow, ASteadyWriterIsFollowedWhileItWrites) {
    ScannedDataTree f;
    const std::string& data = f.data;
    auto rootFiles = [&] { return f.RootFiles(); };
    ASSERT_EQ(rootFiles(), "9");
    std::atomic<bool> shown{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int i = 0; i < 200 && !shown; ++i) {
            std::ofstream(data + "/log" + std::to_string(i)) << "line";
            ++written;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const bool whileWriting = WaitUntil(
        [&] {
            const std::string files = rootFiles();
            return !files.empty() && files != "9";
        },
        20000);
    shown = true;
    writer.join();
    EXPECT_TRUE(whileWriting);
    EXPECT_TRUE(WaitUntil([&] { return rootFiles() == std::to_string(9 + written); }))
        << rootFiles() << " of " << 9 + written;
}

// What the disk adds after a filter was applied is filtered like the rest:
// a file the filter hides neither shows nor counts, one it keeps does.
TEST(MainWindow, NewItemsFollowTheFilterInForce) {
    ScannedDataTree f;
    TfrmPlenovaMain& w = f.w;
    const std::string& data = f.data;
    auto rootFiles = [&] { return f.RootFiles(); };
    ASSERT_TRUE(w.Document().Refilter({u"*.txt", {}, true}, {}));
    ASSERT_TRUE(WaitUntil([&] { return rootFiles() == "3"; })) << rootFiles();
    std::ofstream(data + "/hidden.bin") << "bin";
    std::ofstream(data + "/shown.txt") << "txt";
    ASSERT_TRUE(WaitUntil([&] { return rootFiles() == "4"; })) << rootFiles();
    QTest::qWait(500);  // nothing else comes
    EXPECT_EQ(rootFiles(), "4");
    EXPECT_TRUE(f.IndexOfPath(U16(data + "/shown.txt")).isValid());
    EXPECT_FALSE(f.IndexOfPath(U16(data + "/hidden.bin")).isValid());
}

// A file system mounted on a scanned folder hides what the folder held: it
// leaves the totals as a rescan would show it; unmounted, it counts again.
TEST(MainWindow, AMountInsideAScannedFolderHidesWhatItCovers) {
    if (!testing::gPrivateMounts) GTEST_SKIP() << "no mount namespace of its own";
    ScannedDataTree f;
    const std::string& data = f.data;
    auto rootFiles = [&] { return f.RootFiles(); };
    ASSERT_EQ(rootFiles(), "9");
    const std::string sub = data + "/sub";
    ASSERT_EQ(::mount("tmpfs", sub.c_str(), "tmpfs", 0, "size=64k"), 0);
    ASSERT_TRUE(WaitUntil([&] { return rootFiles() == "4"; })) << rootFiles();
    EXPECT_FALSE(f.IndexOfPath(U16(sub + "/a.txt")).isValid());
    EXPECT_TRUE(f.IndexOfPath(U16(sub)).isValid());  // the mount point stays, as a folder
    ::umount2(sub.c_str(), MNT_DETACH);
    ASSERT_TRUE(WaitUntil([&] { return rootFiles() == "9"; })) << rootFiles();
    // What came back is watched again.
    std::ofstream(sub + "/deep/later.bin") << "later";
    EXPECT_TRUE(WaitUntil([&] { return rootFiles() == "10"; })) << rootFiles();
}

// Drives that come and go reach the target list: a burst of mounts is one
// rebuild, 2 s after the first; the drive that arrived is selected while
// nothing was chosen or scanned (and not scanned); once something was
// scanned, the selection stays. The machine's own device events (another
// test's loop device, say) may add rebuilds of their own, so a rebuild
// counts as surplus only when no event came since the last one began.
TEST(MainWindow, NewDrivesReachTheTargetList) {
    if (!testing::gPrivateMounts) GTEST_SKIP() << "no mount namespace of its own";
    WindowFixture f;
    TfrmPlenovaMain& w = f.Open();
    auto* arrival = w.findChild<TDriveArrival*>();
    ASSERT_NE(arrival, nullptr);
    auto* newDrive = arrival->findChild<QTimer*>(QStringLiteral("timNewDrive"));
    ASSERT_NE(newDrive, nullptr);
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> events, discoveries, rebuilds;
    auto record = [&](std::vector<qint64>& times) { times.push_back(clock.elapsed()); };
    QObject::connect(&arrival->Devices(), &TComponentUSB::OnUSBArrival, [&] { record(events); });
    QObject::connect(&arrival->Devices(), &TComponentUSB::OnUSBRemove, [&] { record(events); });
    QObject::connect(newDrive, &QTimer::timeout, [&] { record(discoveries); });
    QObject::connect(arrival, &TDriveArrival::TargetsRebuilt, [&] { record(rebuilds); });
    // Every rebuild after the first follows an event that came after the
    // previous discovery began (an event while the timer runs adds nothing).
    auto surplusRebuilds = [&] {
        int surplus = 0;
        for (size_t i = 1; i < rebuilds.size(); ++i) {
            const qint64 began = discoveries.at(i - 1);
            if (std::none_of(events.begin(), events.end(), [&](qint64 t) { return t >= began; }))
                ++surplus;
        }
        return surplus;
    };
    auto& list = f.Child<QComboBox>("cbDrive");
    const QString before = list.currentText();
    ASSERT_TRUE(WaitUntil([&] { return !newDrive->isActive(); }, 10000));
    const qint64 burstStart = clock.elapsed();
    // A spread burst: the mount table's notices come one by one while the
    // timer runs. A folder of this machine's own disk bound elsewhere is
    // listed like a drive (the tmpfs mounts are not).
    const std::string disk = f.dir.File("disk"), stick = f.dir.File("stick");
    fs::create_directories(disk);
    std::vector<std::string> points;
    for (int i = 0; i < 20; ++i) {
        points.push_back(f.dir.File("m" + std::to_string(i)));
        fs::create_directories(points.back());
        ASSERT_EQ(::mount("tmpfs", points.back().c_str(), "tmpfs", 0, "size=64k"), 0);
        QTest::qWait(50);
    }
    fs::create_directories(stick);
    ASSERT_EQ(::mount(disk.c_str(), stick.c_str(), nullptr, MS_BIND, nullptr), 0);
    QTest::qWait(20);
    const qint64 burstEnd = clock.elapsed();
    ASSERT_LT(burstEnd - burstStart, 1800) << "the burst itself took too long to test";
    EXPECT_TRUE(rebuilds.empty());
    const auto firstEvent =
        std::find_if(events.begin(), events.end(), [&](qint64 t) { return t >= burstStart; });
    ASSERT_NE(firstEvent, events.end());
    ASSERT_TRUE(WaitUntil([&] { return !rebuilds.empty(); }, 10000));
    // The timer's 2 s from the first event (a coarse timer may fire up to
    // 5 % early), not from the last: the burst's later events left it be.
    EXPECT_GE(discoveries.front() - burstStart, 1900);
    EXPECT_GT(discoveries.front(), burstEnd);
    EXPECT_LT(discoveries.front() - *firstEvent, 2000 + (burstEnd - *firstEvent) / 2);
    EXPECT_TRUE(list.currentText().startsWith(QString::fromStdString("[" + stick + "] ")))
        << list.currentText().toStdString() << " (was " << before.toStdString() << ")";
    QTest::qWait(2500);
    EXPECT_EQ(surplusRebuilds(), 0) << rebuilds.size() << " rebuilds";
    EXPECT_FALSE(w.Document().Scanning());
    EXPECT_FALSE(w.Document().Result());
    // Gone again: the list follows, and nothing is chosen in its place.
    ::umount2(stick.c_str(), MNT_DETACH);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return list.findText(QString::fromStdString("[" + stick + "] "), Qt::MatchStartsWith) ==
                   -1;
        },
        10000));
    for (const std::string& point : points)
        ::umount2(point.c_str(), MNT_DETACH);
}

// Move to Trash and Delete ask first (No by default), then what went leaves
// the tree, the file types and the totals at once, without a rescan.
TEST(MainWindow, TrashedAndDeletedItemsLeaveTheResultAtOnce) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    auto rootFiles = [&] {
        return f.Row(f.Model().index(0, 0))[TFolderTreeModel::ModelColumnOf(kTreeFiles)];
    };
    auto removeSelected = [&](const std::vector<std::string>& paths, const char* action,
                              QMessageBox::StandardButton answer) {
        QItemSelectionModel* selection = w.TreePanel().View().selectionModel();
        for (const std::string& path : paths)
            selection->setCurrentIndex(f.IndexOfPath(U16(path)),
                                       (path == paths.front() ? QItemSelectionModel::ClearAndSelect
                                                              : QItemSelectionModel::Select) |
                                           QItemSelectionModel::Rows);
        Messages messages(answer);
        w.TreePanel().View().setFocus();  // the list that asks
        auto* trigger = w.findChild<QAction*>(QString::fromLatin1(action));
        EXPECT_TRUE(trigger->isEnabled());
        trigger->trigger();
        EXPECT_TRUE(WaitUntil([&] { return w.Document().Idle() && w.Tree(); }));
        return messages.shown;
    };
    ASSERT_EQ(rootFiles(), "9");
    // Declined: nothing happens.
    const auto declined = removeSelected({data + "/sub"}, "actDeleteRecycle", QMessageBox::No);
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(declined[0].substr(0, 32), "Move 1 items to the Trash?\n\nTota");
    EXPECT_TRUE(fs::exists(data + "/sub"));
    EXPECT_EQ(rootFiles(), "9");

    // A file inside a selected folder goes with the folder, once.
    const auto trashed = removeSelected({data + "/sub", data + "/sub/deep/big.bin"},
                                        "actDeleteRecycle", QMessageBox::Yes);
    ASSERT_EQ(trashed.size(), 1u) << trashed.back();
    EXPECT_EQ(trashed[0].substr(0, 32), "Move 1 items to the Trash?\n\nTota");
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    EXPECT_TRUE(fs::exists(trash + "/files/sub/deep/big.bin"));
    EXPECT_FALSE(fs::exists(data + "/sub"));
    EXPECT_EQ(rootFiles(), "4");
    EXPECT_EQ(w.Document().Result()->Session->rootmftmulti().SubFoldersNumFiles(), 4);
    EXPECT_FALSE(f.IndexOfPath(U16(data + "/sub")).isValid());
    EXPECT_EQ(w.StatusText().toStdString(), "Moved 1 items to the Trash.");

    const auto asked = removeSelected({data + "/few"}, "actDeleteNoRecycle", QMessageBox::Yes);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].substr(0, 46), "Permanently delete 1 items? This cannot be und");
    EXPECT_TRUE(WaitUntil([&] { return rootFiles() == "1"; }));
    EXPECT_TRUE(WaitUntil([&] { return w.StatusText() == QStringLiteral("Deleted 1 items."); }));
    EXPECT_FALSE(fs::exists(data + "/few"));
    EXPECT_FALSE(fs::exists(trash + "/files/few"));
    fs::remove_all(trash);
}

// Ctrl+C and Ctrl+X on the tree put the selected files where file managers
// paste them from: exact bytes as URIs, the copy or cut said.
TEST(MainWindow, CopyAndCutPutFilesOnTheClipboard) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    QItemSelectionModel* selection = w.TreePanel().View().selectionModel();
    selection->setCurrentIndex(f.IndexOfPath(U16(data + "/top.bin")),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->select(f.IndexOfPath(U16(data + "/few")),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.TreePanel().View().setFocus();
    QTest::keyClick(&w.TreePanel().View(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    const QString gnome =
        QString::fromUtf8(copied->data(QStringLiteral("x-special/gnome-copied-files")));
    EXPECT_TRUE(gnome.startsWith(QStringLiteral("copy\nfile://"))) << gnome.toStdString();
    EXPECT_EQ(gnome.count(QStringLiteral("file://")), 2);
    EXPECT_EQ(copied->urls().size(), 2);
    EXPECT_FALSE(copied->hasFormat(QStringLiteral("application/x-kde-cutselection")));
    QTest::keyClick(&w.TreePanel().View(), Qt::Key_X, Qt::ControlModifier);
    const QMimeData* cut = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(cut->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("cut\n"));
    EXPECT_EQ(cut->data(QStringLiteral("application/x-kde-cutselection")), QByteArray("1"));
}

// Items of a portable device go to the desktop by their mtp:// address
// (gvfs opens and copies them); nothing here deletes on the device, and the
// window says so.
TEST(MainWindow, ItemsOfAPortableDeviceGoByTheirAddress) {
    EnablePortableDevices();  // the real manager's turn is over before the fake's
    auto manager = std::make_shared<testing::TFakeDeviceManager>();
    manager->devices.push_back(testing::PhoneTree());
    SetPortableDeviceManager(manager);
    testing::StandInOpener opener;
    WindowFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({"Pixel 7/Internal shared storage"});
    const std::u16string notes = u"Pixel 7/Internal shared storage/notes.txt";
    const std::string address = "mtp://Google_Pixel_7_ABC123/Internal%20shared%20storage/notes.txt";
    QItemSelectionModel* selection = w.TreePanel().View().selectionModel();
    selection->setCurrentIndex(f.IndexOfPath(notes),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.TreePanel().View().setFocus();
    QTest::keyClick(&w.TreePanel().View(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->data(QStringLiteral("text/uri-list")),
              QByteArray::fromStdString(address + "\r\n"));
    f.Trigger("actOpen");
    const std::string opened = opener.Log();  // the folder it started in, then its argument
    EXPECT_EQ(opened.substr(opened.find('\n') + 1), address + "\n");
    EXPECT_FALSE(w.Action("actDeleteRecycle")->isEnabled());
    EXPECT_TRUE(
        w.Action("actDeleteRecycle")
            ->statusTip()
            .startsWith(QStringLiteral("Items of portable devices are not moved to the Trash")));
    SetPortableDeviceManager(nullptr);
}

// Explore Folder without a file manager on the bus opens the folders with
// the desktop's opener; Open Terminal Here starts $TERMINAL (its words as
// arguments, no shell) in each folder; more than five windows are asked.
TEST(MainWindow, ExploreAndTerminalOpenTheItemsFolders) {
    testing::StandInOpener opener;
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    QItemSelectionModel* selection = w.TreePanel().View().selectionModel();
    selection->setCurrentIndex(f.IndexOfPath(U16(data + "/few/x1")),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.TreePanel().View().setFocus();  // the list that asks
    w.findChild<QAction*>(QStringLiteral("actExplorerHere"))->trigger();
    // The file manager is asked on a worker: the fallback follows its answer.
    EXPECT_TRUE(WaitUntil([&] { return opener.Logged(); }));
    EXPECT_EQ(opener.Log(), data + "\n" + FileUri(data + "/few") + "\n");

    // Properties without a file manager: what the disk says of the item.
    {
        Messages shown(QMessageBox::Ok);
        w.findChild<QAction*>(QStringLiteral("actProperties"))->trigger();
        EXPECT_TRUE(WaitUntil([&] { return !shown.shown.empty(); }));
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].substr(0, shown.shown[0].find("\nAllocated")),
                  "Path: " + data + "/few/x1\nSize: 5 Bytes");
        EXPECT_NE(shown.shown[0].find("\nPermissions: -rw"), std::string::npos) << shown.shown[0];
    }

    // The stand-in opener doubles as the terminal: it records the same way.
    const std::string terminal = (opener.dir / "bin/xdg-open").string() + " --working-here";
    ::setenv("TERMINAL", terminal.c_str(), 1);
    w.findChild<QAction*>(QStringLiteral("actCommandPromptHere"))->trigger();
    EXPECT_EQ(opener.Log(), data + "/few\n--working-here\n");

    // Seven folders: asked first; declined, nothing starts.
    for (int i = 0; i < 7; ++i)
        fs::create_directories(data + "/many/d" + std::to_string(i));
    ::unsetenv("TERMINAL");
    Messages messages(QMessageBox::No);
    f.Trigger("actScan");
    ASSERT_TRUE(f.WaitForScan());
    selection->clearSelection();
    for (int i = 0; i < 7; ++i)
        selection->select(f.IndexOfPath(U16(data + "/many/d" + std::to_string(i))),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.findChild<QAction*>(QStringLiteral("actCommandPromptHere"))->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "You are about to open 7 terminal windows - are you sure?");
}

// A file manager that takes its time to start: the window goes on meanwhile
// (it is asked on a worker), the items reach it, and no fallback opens them
// a second time. Asked on the GUI thread, the call would wait for the
// answer that only comes once the test goes on, and time out.
TEST(MainWindow, ExploreWaitsForASlowFileManagerWithoutStoppingTheWindow) {
    testing::TPrivateBus bus;  // before the window first asks the session bus
    if (!bus.Running()) GTEST_SKIP() << "dbus-daemon did not start";
    testing::StandInOpener opener;
    WindowFixture f;
    const std::string release = f.dir.File("release");
    ASSERT_TRUE(bus.StartFileManager(STAND_IN_FILE_MANAGER, release));
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    w.TreePanel().View().selectionModel()->setCurrentIndex(
        f.IndexOfPath(U16(data + "/few/x1")),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.TreePanel().View().setFocus();
    w.findChild<QAction*>(QStringLiteral("actExplorerHere"))->trigger();
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(WaitUntil([&] { return ticked; }, 2000));
    std::ofstream(release) << "go";
    std::string call;
    EXPECT_TRUE(WaitUntil([&] { return !(call = bus.TakeCall()).empty(); }));
    EXPECT_EQ(call, "ShowItems\n" + FileUri(data + "/few/x1") + "\n");
    QTest::qWait(200);
    EXPECT_FALSE(opener.Logged());
}

TEST(MainWindow, SeveralTargetsScanAsSeveralSources) {
    WindowFixture f;
    const std::string a = f.dir.File("a"), b = f.dir.File("b");
    MakeTree(a, {{"one", 10}});
    MakeTree(b, {{"two", 20}, {"three", 30}});
    TfrmPlenovaMain& w = f.OpenScanned({a, b});
    EXPECT_EQ(f.Model().rowCount(), 2);
    EXPECT_EQ(w.TargetList().currentText(), QStringLiteral("<Select Multiple...>"));
    EXPECT_EQ(w.Requests().DriveLabels().lblDrive, QStringLiteral("<Multiple>"));
    EXPECT_EQ(w.Document().Result()->Session->rootmftmulti().SubFoldersTotSize, 60u);
}

TEST(MainWindow, AFailedSourceBesideAGoodOneLoadsTheGoodOne) {
    WindowFixture f;
    const std::string good = f.dir.File("good"), bad = f.dir.File("bad.mft");
    const std::string missing = f.dir.File("missing");
    MakeTree(good, {{"file", 10}});
    testing::WriteBytes(bad, std::string(100, 'z'));
    TfrmPlenovaMain& w = f.OpenScanned({good, bad, missing});
    ASSERT_EQ(f.Model().rowCount(), 1);
    EXPECT_EQ(f.Row(f.Model().index(0, 0))[0], good);
    EXPECT_TRUE(w.StatusText().contains(QStringLiteral("Error: ")));
    EXPECT_TRUE(w.StatusText().contains(QString::fromStdString("[" + bad + "]")))
        << w.StatusText().toStdString();
    EXPECT_TRUE(
        w.StatusText().contains(QString::fromStdString("no such file or folder: " + missing)))
        << w.StatusText().toStdString();
}

// A scan whose every source fails: the old result goes when the scan begins
// and no new one comes; the window is idle again with the errors.
TEST(MainWindow, AScanThatFailsLeavesTheDocumentEmpty) {
    testing::DataTreeFixture f;
    const std::string bad = f.dir.File("bad.mft");
    testing::WriteBytes(bad, std::string(100, 'z'));
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    std::vector<std::string> events;
    TResultDocument& document = w.Document();
    QObject::connect(&document, &TResultDocument::AboutToChange, &w, [&] {
        events.push_back(document.Tree() ? "about to change, tree" : "about to change");
    });
    QObject::connect(&document, &TResultDocument::Changed, &w,
                     [&] { events.push_back(document.Tree() ? "changed, tree" : "changed"); });
    QObject::connect(&document, &TResultDocument::ModeChanged, &w, [&](TWindowMode mode) {
        events.push_back("mode " + std::to_string(static_cast<int>(mode)));
    });
    w.Targets().Select(w.Targets().EntryOfKind(DT_MFTFILE));
    SetDialogAnswerer([&](const QString&) { return QString::fromStdString(bad); });
    w.Requests().Execute(TScanRequests::TInitiator::ScanButton);
    SetDialogAnswerer([](const QString&) { return QString(); });
    ASSERT_TRUE(WaitUntil([&] { return !events.empty() && events.back() == "mode 0"; }));
    EXPECT_EQ(events, (std::vector<std::string>{"mode 1", "about to change, tree", "changed",
                                                "mode 2", "mode 0"}));
    EXPECT_EQ(w.Tree(), nullptr);
    EXPECT_TRUE(w.StatusText().contains(QString::fromStdString("[" + bad + "]")))
        << w.StatusText().toStdString();
    EXPECT_TRUE(w.Action("actScan")->isEnabled());
    EXPECT_FALSE(w.Action("actExport")->isEnabled());
}

// Which actions the window offers: what starts work only while it is idle,
// what works on the result only with one, Scan not while the file list
// loads (Cancel stands in its place).
TEST(MainWindow, ActionsFollowTheModeAndTheResult) {
    testing::DataTreeFixture f;
    const std::vector<const char*> names = {
        "actScan",   "actSelectFolder",  "actDumpMFT",      "actApplyFilter",
        "actExport", "actExportTreemap", "actSelectParent", "actZoom"};
    auto enabled = [&](const TfrmPlenovaMain& w) {
        std::string row;
        for (const char* name : names)
            row += w.Action(name)->isEnabled() ? '1' : '0';
        return row;
    };
    EXPECT_EQ(enabled(f.Open()), "11100000") << "no result";
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    const struct {
        TWindowMode mode;
        const char* row;
    } cases[] = {
        {TWindowMode::Idle, "11111111"},      {TWindowMode::Scanning, "00000000"},
        {TWindowMode::Finishing, "00000000"}, {TWindowMode::Filtering, "00000000"},
        {TWindowMode::Exporting, "00000000"}, {TWindowMode::Drawing, "00000000"},
        {TWindowMode::Dumping, "00000000"},
    };
    for (const auto& c : cases) {
        w.Document().SetMode(c.mode);
        EXPECT_EQ(enabled(w), c.row) << static_cast<int>(c.mode);
        w.Document().SetMode(TWindowMode::Idle);
    }
    w.Action("actShowTreemap")->trigger();
    EXPECT_EQ(enabled(w), "11111110") << "no zoom without the treemap";
}

// A chain of 30,000 folders (an ncdu export): Expand All and "*" open it as
// deep as a tree view can lay out and say where they stopped; the window
// survives (30,000 open levels overflowed the stack inside the view).
TEST(MainWindow, ADeepChainOpensAsDeepAsTheViewCanLayOut) {
    WindowFixture f;
    constexpr int kLevels = 30000;
    std::string json = "[1,2,{},[{\"name\":\"/chain\"}";
    for (int i = 0; i < kLevels; ++i)
        json += ",[{\"name\":\"d\"}";
    json += ",{\"name\":\"leaf\",\"asize\":1}";
    json += std::string(kLevels + 2, ']');
    const std::string file = f.dir.File("chain.json");
    testing::WriteBytes(file, json);
    TfrmPlenovaMain& w = f.OpenScanned({file});
    auto openLevels = [&] {
        int deepest = 0;
        const TNodeTree& nodes = w.Tree()->Nodes();
        for (TNodeId id = 1; id < nodes.Size(); ++id)
            if (nodes.Node(id).IsExpanded()) deepest = std::max(deepest, nodes.Node(id).Depth);
        return deepest;
    };
    const QString notice = QStringLiteral("Folders deeper than 4,000 levels stay closed");
    w.Action("actExpandAll")->trigger();
    EXPECT_EQ(w.StatusText(), notice);
    EXPECT_EQ(openLevels(), kMaxOpenDepth - 1);
    w.Action("actResetTreeExpansion")->trigger();
    EXPECT_LT(openLevels(), 2);
    w.TreePanel().View().setFocus();
    w.TreePanel().View().setCurrentIndex(w.TreePanel().Model().index(0, 0));
    QTest::keyClick(&w.TreePanel().View(), Qt::Key_Asterisk);
    EXPECT_EQ(openLevels(), kMaxOpenDepth - 1);
    QTest::qWait(50);  // the view lays the open levels out
    EXPECT_TRUE(w.isVisible());
    // Scanned again, the chain opens as deep as before (remembering it once
    // cost the cube of the depth).
    SetDialogAnswerer([&](const QString&) { return QString::fromStdString(file); });
    w.Requests().Execute(TScanRequests::TInitiator::ScanButton);
    SetDialogAnswerer([](const QString&) { return QString(); });
    ASSERT_TRUE(f.WaitForScan()) << w.StatusText().toStdString();
    EXPECT_EQ(openLevels(), kMaxOpenDepth - 1);
}

TEST(MainWindow, AVanishedTargetIsNamedAndTheOldResultStays) {
    WindowFixture f;
    const std::string data = f.dir.File("data"), gone = f.dir.File("gone");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    const TFolderTree* before = w.Tree();
    SetDialogAnswerer([&](const QString&) { return QString::fromStdString(gone); });
    f.Trigger("actSelectFolder");
    SetDialogAnswerer([](const QString&) { return QString(); });
    EXPECT_TRUE(w.StatusText().contains(QString::fromStdString("no such file or folder: " + gone)))
        << w.StatusText().toStdString();
    EXPECT_EQ(w.Tree(), before);
    EXPECT_EQ(f.Model().rowCount(), 1);
    EXPECT_FALSE(w.Document().Scanning());
}

TEST(MainWindow, EmptyFolderShowsOneRowOfZeros) {
    WindowFixture f;
    const std::string empty = f.dir.File("empty");
    fs::create_directories(empty);
    TfrmPlenovaMain& w = f.OpenScanned({empty});
    ASSERT_EQ(f.Model().rowCount(), 1);
    const auto row = f.Row(f.Model().index(0, 0));
    EXPECT_EQ(row[TFolderTreeModel::ModelColumnOf(kTreeSize)], "0");
    EXPECT_EQ(row[TFolderTreeModel::ModelColumnOf(kTreeFiles)], "0");
    EXPECT_EQ(f.Model().rowCount(f.Model().index(0, 0)), 0);
    // The treemap says why it is blank.
    ASSERT_TRUE(WaitUntil([&] { return w.TreemapPanel().Widget().HasDrawing(); }));
    EXPECT_EQ(w.TreemapPanel().Widget().Message(),
              QStringLiteral("Nothing to show: the folder is empty"));
}

// Cancel stops the walk and loads what it read; while a scan runs, nothing
// starts another one on the stores in use.
TEST(MainWindow, CancelLoadsWhatWasReadAndNothingStartsMeanwhile) {
    WindowFixture f;
    const std::string big = BigTree(f.dir, 60000);
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.Open({big});
    ASSERT_TRUE(WaitUntil([&] { return w.Document().Scanning(); }));
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Scanning... (Folders: ")))
        << w.StatusText().toStdString();
    // F5, a Select command and a dropped file are refused.
    SetDialogAnswerer([&](const QString&) { return QString::fromStdString(data); });
    f.Trigger("actScan");
    f.Trigger("actSelectFolder");
    SetDialogAnswerer([](const QString&) { return QString(); });
    auto* cancel = w.findChild<QPushButton*>(QStringLiteral("btnCancel"));
    ASSERT_TRUE(WaitUntil([&] { return cancel->isEnabled(); }));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(f.WaitForScan());
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^Scan cancelled after [0-9.]+ seconds: results incomplete$"))
                    .match(w.StatusText())
                    .hasMatch())
        << w.StatusText().toStdString();
    ASSERT_EQ(f.Model().rowCount(), 1);
    const QModelIndex root = f.Model().index(0, 0);
    EXPECT_EQ(f.Row(root)[0], big) << "the cancelled scan, not the refused one";

    // What it did not read is marked: the root's figures are lower bounds,
    // an unread folder's counts unknown, the reason in its hint and in the
    // list behind the status line.
    const auto cell = [&](const QModelIndex& index, TTreeColumn column) {
        return f.Row(index)[size_t(TFolderTreeModel::ModelColumnOf(column))];
    };
    // (A cancel before the walk listed the source leaves even its counts
    // unknown.)
    const bool rootUnread =
        w.Document().Result()->Session->Stores()[0]->MFTRoot->FileFlags & kFileFlagUnreadable;
    EXPECT_EQ(cell(root, kTreeSize).substr(0, 1), ">");
    EXPECT_EQ(cell(root, kTreeFiles).substr(0, 1), rootUnread ? "?" : ">");
    auto* unreadButton = w.findChild<QPushButton*>(QStringLiteral("btnUnreadFolders"));
    ASSERT_FALSE(unreadButton->isHidden());
    const QString unread = unreadButton->text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\(([0-9,]+ folders|1 folder) not read\\)$"))
                    .match(unread)
                    .hasMatch())
        << unread.toStdString();
    const TNTFS_FILES& store = *w.Document().Result()->Session->Stores()[0];
    ASSERT_FALSE(store.FUnreadFolders.empty());
    const QModelIndex shown =
        f.IndexOfPath(store.GetRecordPath(store.FUnreadFolders.front().Folder));
    ASSERT_TRUE(shown.isValid());
    if (shown != root) {
        EXPECT_EQ(cell(shown, kTreeFiles), "?");
    }
    EXPECT_EQ(shown.data(Qt::ToolTipRole).toString(), QStringLiteral("not read: scan cancelled"));
    QTest::mouseClick(unreadButton, Qt::LeftButton);
    auto* list = w.findChild<TUnreadFoldersDialog*>(QStringLiteral("dlgUnreadFolders"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->List().topLevelItemCount(), 0);
    EXPECT_EQ(list->List().topLevelItem(0)->text(1), QStringLiteral("not read: scan cancelled"));
    EXPECT_TRUE(list->ClipboardText().startsWith(list->List().topLevelItem(0)->text(0) +
                                                 QStringLiteral("\tnot read: scan cancelled\n")));
    list->close();

    // A new scan takes the mark away.
    f.Trigger("actScan");
    ASSERT_TRUE(f.WaitForScan());
    EXPECT_TRUE(unreadButton->isHidden());
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Scan complete in")));
    EXPECT_NE(cell(f.Model().index(0, 0), kTreeSize).substr(0, 1), ">");
}

// How a user starts scans besides the command line: a result file dropped on
// the window, an entry picked in the list, F5 on the folder scanned last.
TEST(MainWindow, DropsPicksAndRescans) {
    WindowFixture f;
    const std::string data = f.dir.File("data"), tsv = f.dir.File("Result.TSV");
    MakeDataTree(data);
    const std::string job = std::string(PLENOVA_BINARY) + " '" + data + "' --export='" + tsv +
                            "' --configfolder='" + f.dir.File("jobconfig") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(("env -u DISPLAY -u QT_QPA_PLATFORM " + job).c_str()), 0);
    TfrmPlenovaMain& w = f.Open();
    EXPECT_FALSE(w.Tree()) << "no target: the window waits";

    // What the window's own lists drag out is not taken back.
    {
        std::unique_ptr<QMimeData> own(FileItemsDragData({tsv}));
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, own.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, own.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        EXPECT_FALSE(w.Document().Scanning() || w.Tree());
    }

    // Only the first dropped file counts; a result file scans as such.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(tsv)),
                  QUrl::fromLocalFile(QString::fromStdString(data))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    ASSERT_TRUE(f.WaitForScan()) << w.StatusText().toStdString();
    EXPECT_EQ(w.TargetList().currentText(), QStringLiteral("<CSV file>"));
    EXPECT_EQ(w.Requests().DriveLabels().lblDrive, QStringLiteral("<CSV file>"));
    EXPECT_EQ(w.Document().Result()->Session->rootmftmulti().SubFoldersNumFiles(), 9);

    // So does a JSON export of ncdu or gdu, known by its content whatever
    // its name.
    const std::string json = f.dir.File("scan-from-server");
    const std::string jsonJob = std::string(PLENOVA_BINARY) + " '" + data + "' --export='" + json +
                                ".json' --configfolder='" + f.dir.File("jobconfig") +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(("env -u DISPLAY -u QT_QPA_PLATFORM " + jsonJob).c_str()), 0);
    fs::rename(json + ".json", json);
    QMimeData jsonMime;
    jsonMime.setUrls({QUrl::fromLocalFile(QString::fromStdString(json))});
    QDragEnterEvent jsonEnter(QPoint(20, 20), Qt::CopyAction, &jsonMime, Qt::LeftButton,
                              Qt::NoModifier);
    QApplication::sendEvent(&w, &jsonEnter);
    ASSERT_TRUE(jsonEnter.isAccepted());
    QDropEvent jsonDrop(QPointF(20, 20), Qt::CopyAction, &jsonMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &jsonDrop);
    // The drop starts its scan a moment later: the labels say when it is in.
    ASSERT_TRUE(WaitUntil([&] {
        return w.Requests().DriveLabels().lblDrive == QStringLiteral("<JSON export>");
    })) << w.Requests().DriveLabels().lblDrive.toStdString();
    ASSERT_TRUE(f.WaitForScan()) << w.StatusText().toStdString();
    EXPECT_EQ(w.TargetList().currentText(), QStringLiteral("<CSV file>"));
    EXPECT_EQ(f.Row(f.Model().index(0, 0))[0], data);
    EXPECT_EQ(w.Document().Result()->Session->rootmftmulti().SubFoldersNumFiles(), 9);

    // Picking "<Select Folder...>" asks for the folder and scans it.
    SetDialogAnswerer([&](const QString&) { return QString::fromStdString(data); });
    const int folderEntry = w.TargetList().findText(QStringLiteral("<Select Folder...>"));
    w.TargetList().setCurrentIndex(folderEntry);
    emit w.TargetList().activated(folderEntry);
    ASSERT_TRUE(f.WaitForScan());
    EXPECT_EQ(f.Row(f.Model().index(0, 0))[0], data);
    // F5 scans it again without asking.
    int asked = 0;
    SetDialogAnswerer([&](const QString&) {
        ++asked;
        return QString();
    });
    fs::remove(data + "/top.bin");
    f.Trigger("actScan");
    ASSERT_TRUE(f.WaitForScan());
    SetDialogAnswerer([](const QString&) { return QString(); });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(w.Document().Result()->Session->rootmftmulti().SubFoldersNumFiles(), 8);
}

// The command line's target is scanned once, after the first show only.
TEST(MainWindow, StartUpTargetRunsOnce) {
    WindowFixture f;
    const std::string data = f.dir.File("data");
    MakeDataTree(data);
    TfrmPlenovaMain& w = f.OpenScanned({data});
    const TScanResult* first = w.Document().Result();
    w.hide();
    w.show();
    QTest::qWait(200);
    EXPECT_EQ(w.Document().Result(), first);
    EXPECT_FALSE(w.Document().Scanning());
}

TEST(MainWindow, SelectMultipleRefusesOverlapsAndKeepsItsChoices) {
    WindowFixture f;
    const std::string a = f.dir.File("a"), inside = f.dir.File("a/inner"), b = f.dir.File("b");
    MakeTree(a, {{"inner/x", 3}, {"y", 4}});
    MakeTree(b, {{"z", 5}});
    TfrmPlenovaMain& w = f.Open();
    TfrmSelectMultiple& dialog = *w.findChild<TfrmSelectMultiple*>();
    dialog.LoadList(w.Targets().Entries());
    const int first = static_cast<int>(dialog.Rows().size());
    for (const std::string& folder : {a, inside, b})
        dialog.AddFolder(folder);
    dialog.SetChecked(first, true);
    dialog.SetChecked(first + 1, true);
    {
        Messages messages;
        EXPECT_FALSE(dialog.TryAccept());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], "\"" + inside + "\"\nis included within\n\"" + a +
                                         "\"\n\nThey cannot both be selected.");
    }
    dialog.SetChecked(first + 1, false);
    dialog.SetChecked(first + 2, true);
    EXPECT_TRUE(dialog.TryAccept());
    EXPECT_EQ(f.config->CustomFolders(), (std::vector<std::string>{a, inside, b}));
    // F5 on the entry scans the dialog's last choice, without the dialog.
    w.TargetList().setCurrentIndex(w.TargetList().findText(QStringLiteral("<Select Multiple...>")));
    w.Requests().Execute(TScanRequests::TInitiator::ScanCommand);
    ASSERT_TRUE(f.WaitForScan());
    ASSERT_EQ(f.Model().rowCount(), 2);
    EXPECT_EQ(f.Row(f.Model().index(0, 0))[0], a);
    EXPECT_EQ(f.Row(f.Model().index(1, 0))[0], b);
}

TEST(MainWindow, ResetConfigurationDeletesTheFileAndRestarts) {
    WindowFixture f;
    TfrmPlenovaMain& w = f.Open();
    f.Close();  // writes the file
    ASSERT_TRUE(fs::exists(f.ConfigPath()));
    TfrmPlenovaMain& again = f.Open({"--debug=0"});
    QStringList started;
    SetProcessStarter([&](const QString& program, const QStringList& arguments) {
        started = QStringList{program} + arguments;
        return true;
    });
    {
        Messages yes(QMessageBox::Yes);
        again.Action("actResetConfig")->trigger();
        EXPECT_EQ(yes.shown, std::vector<std::string>{"Reset Configuration to default values?"});
    }
    SetProcessStarter([](const QString&, const QStringList&) { return false; });
    EXPECT_FALSE(fs::exists(f.ConfigPath()));
    ASSERT_EQ(started.size(), 3);
    EXPECT_EQ(started[1], QStringLiteral("--debug=0"));
    EXPECT_TRUE(started[2].startsWith(QStringLiteral("--configfolder=")));
    EXPECT_FALSE(again.isVisible());
    f.Close();
    EXPECT_FALSE(fs::exists(f.ConfigPath())) << "nothing is written after a reset";
    (void)w;
}

// Settings that could not be read are said once and never written over;
// a save that fails is said in the status line, or at close in a message.
TEST(MainWindow, SettingsThatCannotBeReadOrWrittenAreSaid) {
    WindowFixture f;
    fs::create_directories(f.ConfigPath());  // a folder under the file's name
    {
        Messages seen;
        f.Open();
        ASSERT_TRUE(WaitUntil([&] { return !seen.shown.empty(); }));
        QTest::qWait(50);
        EXPECT_EQ(seen.shown,
                  std::vector<std::string>{"Settings will not be saved: " + f.ConfigPath() +
                                           " could not be read (Is a directory)"});
        f.Close();
        EXPECT_EQ(seen.shown.size(), 1u);
    }
    EXPECT_TRUE(fs::is_directory(f.ConfigPath()));
    fs::remove_all(f.ConfigPath());

    // The folder turns into a file while the window is open: nothing can be
    // created in it any more.
    TfrmPlenovaMain& w = f.Open();
    fs::remove_all(f.configFolder);
    testing::WriteBytes(f.configFolder, "not a folder");
    auto& search = f.Child<THistoryCombo>("cbFileSearch");
    search.SetText(QStringLiteral("term"));
    search.CommitText();
    const std::string failure =
        "Settings could not be saved: " + f.ConfigPath() + ": Not a directory";
    EXPECT_EQ(w.StatusText().toStdString(), failure);
    Messages atClose;
    f.Close();
    EXPECT_EQ(atClose.shown, std::vector<std::string>{failure});
    EXPECT_EQ(testing::ReadBytes(f.configFolder), "not a folder");
}

TEST(MainWindow, DumpMFTFileOfAnNtfsVolume) {
    WindowFixture f;
    {
        Messages messages;
        TfrmPlenovaMain& w = f.Open();
        w.TargetList().setCurrentIndex(w.TargetList().findText(QStringLiteral("<CSV file>")));
        f.Trigger("actDumpMFT");
        EXPECT_EQ(messages.shown,
                  std::vector<std::string>{"Please select an NTFS formatted drive."});
    }
    const auto fixture = testing::BuildFixture("mixed");
    if (fixture.folder.empty()) GTEST_SKIP() << fixture.why;
    const std::string mountPoint = f.dir.File("mnt");
    fs::create_directory(mountPoint);
    const std::string command =
        "ntfs-3g -o ro '" + fixture.folder + "/image.img' '" + mountPoint + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "ntfs-3g cannot mount here";
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    // The mount is listed as an NTFS drive and scanned through its table.
    TfrmPlenovaMain& w = f.OpenScanned({mountPoint});
    ASSERT_EQ(w.Targets().Entries()[size_t(w.TargetList().currentIndex())].kind, DT_NTFSDRIVE);
    EXPECT_EQ(w.Document().Result()->Session->Stores()[0]->FSourceKind, TSourceKind::Volume);
    const std::string dump = f.dir.File("backup.mft");
    SetDialogAnswerer([&](const QString&) { return QString::fromStdString(dump); });
    Messages messages(QMessageBox::Yes);
    f.Trigger("actDumpMFT");
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
    SetDialogAnswerer([](const QString&) { return QString(); });
    EXPECT_EQ(messages.shown.back(), "MFT data dumped to file " + dump);
    EXPECT_EQ(w.StatusText(), QStringLiteral("MFT data dump complete."));
    const std::string bytes = testing::ReadBytes(dump);
    ASSERT_GT(bytes.size(), 105u);
    EXPECT_EQ(bytes.substr(bytes.size() - 105, 8), "VOLDATA2");
}

}  // namespace
}  // namespace plenova
