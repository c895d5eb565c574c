// The result document without a window: the order of its signals across a
// scan, a filter and a refused filter, and a panel (the treemap) driven by
// nothing but the document and its actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "app/scan_target.h"
#include "gui/result_document.h"
#include "gui/treemap_panel.h"
#include "gui/treemap_widget.h"
#include "gui/window_fixture.h"
#include "views/node_lookup.h"

namespace plenova {
namespace {

using testing::TempFolder;
using testing::WaitUntil;

// A scan of root as the window's scan leaves it: stores, a lazy tree, the
// totals by extension.
std::unique_ptr<TScanResult> ScanOf(const std::string& root) {
    auto result = std::make_unique<TScanResult>();
    result->Session = std::make_unique<TScanSession>();
    result->Session->SetNameOrder(true);
    const TResolvedTargets targets = ResolveTargets({{root}});
    EXPECT_TRUE(targets.Ok()) << targets.reason;
    result->Session->Start(targets.targets, {});
    result->Session->Wait();
    TTreeLoadOptions load;
    load.Lazy = true;
    result->LoadViews(load);
    return result;
}

const char* Name(TResultChange why) {
    switch (why) {
        case TResultChange::Cleared:
            return "cleared";
        case TResultChange::Scanned:
            return "scanned";
        case TResultChange::Filtered:
            return "filtered";
        default:
            return "rebuilt";
    }
}

// Every signal of the document, in order, with what a subscriber sees of
// the tree at that moment.
struct Recorder {
    std::vector<std::string> events;
    explicit Recorder(TResultDocument& document) {
        QObject::connect(&document, &TResultDocument::AboutToChange, [&](TResultChange why) {
            events.push_back(std::string("about to change, ") + Name(why) +
                             (document.Tree() ? ", old tree" : ", no tree"));
        });
        QObject::connect(&document, &TResultDocument::Changed, [&](TResultChange why) {
            events.push_back(std::string("changed, ") + Name(why) +
                             (document.Tree() ? ", new tree" : ", no tree") +
                             (document.Idle() ? ", idle" : ", busy"));
        });
        QObject::connect(&document, &TResultDocument::ModeChanged, [&](TWindowMode mode) {
            events.push_back("mode " + std::to_string(static_cast<int>(mode)));
        });
    }
    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

TEST(ResultDocument, SignalsInOrderAcrossAScanAFilterAndARefusal) {
    TempFolder dir;
    testing::MakeDataTree(dir.path / "data");
    TResultDocument document;
    Recorder seen(document);
    using V = std::vector<std::string>;

    // A scan: the old result (none) goes while Scanning, the new one comes
    // once Idle, so that views may load and draw it at once.
    document.SetMode(TWindowMode::Scanning);
    document.Replace(nullptr);
    document.SetMode(TWindowMode::Idle);
    document.Replace(ScanOf(dir.File("data")));
    EXPECT_EQ(
        seen.Take(),
        (V{"mode 1", "about to change, cleared, no tree", "changed, cleared, no tree, busy",
           "mode 0", "about to change, scanned, no tree", "changed, scanned, new tree, idle"}));
    const TFolderTree* scanned = document.Tree();

    // Refused while the window is busy: nothing happens.
    document.SetMode(TWindowMode::Exporting);
    EXPECT_FALSE(document.Refilter({u"*.txt", {}, true}, {}));
    document.SetMode(TWindowMode::Idle);
    seen.Take();

    // A filter: the tree is gone while the stores are filtered off the GUI
    // thread; the new tree comes once the window is idle again.
    QSignalSpy refiltered(&document, &TResultDocument::Refiltered);
    ASSERT_TRUE(document.Refilter({u"*.txt", {}, true}, {}));
    EXPECT_EQ(document.Tree(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !refiltered.isEmpty(); }));
    EXPECT_EQ(refiltered.front().front().toString(), QString());
    EXPECT_EQ(seen.Take(), (V{"about to change, filtered, old tree", "mode 3", "mode 0",
                              "changed, filtered, new tree, idle"}));
    ASSERT_NE(document.Tree(), nullptr);
    EXPECT_NE(document.Tree(), scanned);
    EXPECT_EQ(document.Tree()->Record(document.Tree()->TopLevelNodes().front()).SubFoldersTotSize,
              90u)
        << "only the three .txt files of 30 bytes";
}

// The treemap panel with the document and its actions alone: it draws a new
// result, finds its zoom node again after a rescan of the same folder, and
// leaves it after a filter.
TEST(ResultDocument, TheTreemapPanelFollowsTheDocumentAlone) {
    TempFolder dir;
    const std::string data = dir.File("data");
    testing::MakeDataTree(data);
    QWidget window;
    TWindowActions actions;
    for (QAction** action : {&actions.showTreemap, &actions.showAllocatedSize,
                             &actions.showFreeSpace, &actions.showTreemapFilenames, &actions.zoom,
                             &actions.unzoom, &actions.colors, &actions.exportTreemap}) {
        *action = new QAction(&window);
        (*action)->setCheckable(true);
        (*action)->setChecked(true);
    }
    TConfiguration config;
    TSizeFormat format;
    TTreemapColours colours;
    TResultDocument document;
    auto* panel = new TTreemapPanel(document, actions, config, format, colours, &window);
    panel->resize(400, 300);
    window.resize(400, 300);
    window.show();

    document.Replace(ScanOf(data));
    EXPECT_EQ(panel->Drawings(), 1);
    ASSERT_TRUE(panel->Widget().HasDrawing());
    TFolderTree& tree = *document.Tree();
    const TNodeId sub = FindNodeByPath(tree, BytesToUtf16(data + "/sub"));
    tree.Nodes().SetSelected(sub, true);
    tree.Nodes().SetFocused(sub);
    actions.zoom->trigger();
    EXPECT_EQ(panel->Root(), sub);
    EXPECT_EQ(panel->Drawings(), 2);

    // A rescan: cleared, then the same folder's result.
    document.SetMode(TWindowMode::Scanning);
    document.Replace(nullptr);
    EXPECT_FALSE(panel->Widget().HasDrawing());
    document.SetMode(TWindowMode::Idle);
    document.Replace(ScanOf(data));
    EXPECT_EQ(panel->Root(), FindNodeByPath(*document.Tree(), BytesToUtf16(data + "/sub")));
    EXPECT_EQ(panel->Drawings(), 3);

    QSignalSpy refiltered(&document, &TResultDocument::Refiltered);
    ASSERT_TRUE(document.Refilter({}, {}));
    ASSERT_TRUE(WaitUntil([&] { return !refiltered.isEmpty(); }));
    EXPECT_EQ(panel->Root(), kNoNode);
    EXPECT_EQ(panel->Drawings(), 4);
}

// What the user opened and selected survives a rescan of the same folder
// (remembered while the old result is let go off the GUI thread, opened
// again on the new tree) and a filter (kept on the filter's worker).
TEST(ResultDocument, OpenFoldersAndTheSelectionSurviveARescanAndAFilter) {
    TempFolder dir;
    const std::string data = dir.File("data");
    testing::MakeDataTree(data);
    TResultDocument document;
    document.Replace(ScanOf(data));
    const auto node = [&](const std::string& path) {
        return FindNodeByPath(*document.Tree(), BytesToUtf16(data + path));
    };
    const auto opened = [&](const std::string& path) {
        return document.Tree()->Nodes().Node(node(path)).IsExpanded();
    };
    const auto selected = [&] {
        std::vector<TNodeId> nodes = document.Tree()->Nodes().SelectedNodes();
        return nodes.size() == 1 && nodes.front() == node("/sub/a.txt");
    };
    TNodeTree& nodes = document.Tree()->Nodes();
    ASSERT_TRUE(nodes.SetExpanded(document.Tree()->TopLevelNodes().front(), true));
    ASSERT_TRUE(nodes.SetExpanded(node("/sub"), true));
    ASSERT_TRUE(nodes.SetExpanded(node("/sub/deep"), true));
    nodes.SetSelected(node("/sub/a.txt"), true);
    document.Tree()->BuildExpanded();  // as a view does, showing their rows

    document.Replace(nullptr);
    const std::shared_future<TViewState> remembered = document.Remembered();
    ASSERT_TRUE(remembered.valid());
    std::unique_ptr<TScanResult> rescan = ScanOf(data);
    rescan->RestoreView(remembered);
    document.Replace(std::move(rescan));
    EXPECT_TRUE(opened("/sub") && opened("/sub/deep"));
    EXPECT_FALSE(opened("/few"));
    EXPECT_TRUE(selected());

    QSignalSpy refiltered(&document, &TResultDocument::Refiltered);
    ASSERT_TRUE(document.Refilter({u"*.txt", {}, true}, {}));
    ASSERT_TRUE(WaitUntil([&] { return !refiltered.isEmpty(); }));
    EXPECT_TRUE(opened("/sub"));
    EXPECT_TRUE(selected()) << "a.txt came out of the group of four files: three are left";

    // Another folder's result opens nothing of it.
    const std::string other = dir.File("other");
    testing::MakeDataTree(other);
    document.Replace(nullptr);
    std::unique_ptr<TScanResult> elsewhere = ScanOf(other);
    elsewhere->RestoreView(document.Remembered());
    EXPECT_EQ(elsewhere->Tree->Nodes().SelectedCount(), 0u);
    EXPECT_FALSE(elsewhere->Tree->Nodes()
                     .Node(FindNodeByPath(*elsewhere->Tree, BytesToUtf16(other + "/sub")))
                     .IsExpanded());
}

}  // namespace
}  // namespace plenova
