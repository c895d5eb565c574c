/*
 * Drives the treemap with synthetic mouse events, actions and resizes, and prints what each costs.
 * Hover and click are timed per event on the GUI thread; a redraw may finish on a worker, so it is
 * timed until the panel's count of drawings rises. The window is first brought to a fixed size,
 * and the later steps rely on that drawing being there. The tree's selection is shared by the zoom
 * and the outline steps, each of which clears it before setting its own.
 */
#include "window/treemap_figures.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSplitter>
#include <random>

#include "gui/file_view_panel.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/main_window.h"
#include "gui/treemap_panel.h"
#include "gui/treemap_pointer.h"
#include "gui/treemap_widget.h"
#include "treemap/draw_treemap.h"
#include "views/node_lookup.h"
#include "window/bench_support.h"

namespace plenova::bench {

namespace {

// Delivers the event straight to the widget and returns once it is handled, so neither the real
// pointer nor the window system affects the time.
void Send(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
          Qt::KeyboardModifiers modifiers = {}) {
    // Qt reports the buttons still held after the event: a press includes its own button, a
    // release no longer does.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

// Waits for the next drawing (a redraw of a large tree runs on a worker).
double UntilDrawn(TfrmPlenovaMain& window, TClock::time_point start, int drawingsBefore) {
    // Needs the count from before the change. Comparing with it keeps an earlier drawing from
    // passing for the new one, and the repaint adds the time to put the image on screen.
    RunUntil([&] { return window.TreemapPanel().Drawings() > drawingsBefore; });
    window.TreemapPanel().Widget().repaint();
    return MsSince(start);
}

template <class Change>
double Redraw(TfrmPlenovaMain& window, Change change) {
    // Must be read before change(), which may finish its drawing at once; read afterwards, the
    // count would already include it and the wait would not end.
    const int before = window.TreemapPanel().Drawings();
    const auto start = TClock::now();
    change();
    return UntilDrawn(window, start, before);
}

// Moves the mouse to each point, the outline and status following at once.
std::pair<double, double> HoverOver(TfrmPlenovaMain& window, const std::vector<QPoint>& points) {
    // Returns the mean and the longest time in ms. The list must not be empty, as the mean divides
    // by its size.
    TTreemapWidget& map = window.TreemapPanel().Widget();
    double total = 0, longest = 0;
    for (const QPoint& at : points) {
        const auto start = TClock::now();
        Send(map, QEvent::MouseMove, at);
        QApplication::processEvents();  // the outline's repaint
        const double ms = MsSince(start);
        total += ms;
        longest = std::max(longest, ms);
    }
    return {total / double(points.size()), longest};
}

std::vector<QPoint> RandomPoints(const QRect& area, int count) {
    // The fixed seed gives the same points for the same area on every run of a build, which keeps
    // runs comparable. QRect's right() and bottom() are the last pixels inside, so both ends of
    // the ranges are valid.
    std::mt19937 rng(5);
    std::vector<QPoint> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(std::uniform_int_distribution<int>(area.left(), area.right())(rng),
                            std::uniform_int_distribution<int>(area.top(), area.bottom())(rng));
    return points;
}

}  // namespace

// Covers a single node's tile. A node without one gets a row saying so, with the tile count and
// whether a drawing is shown, so the table still explains the gap.
void MeasureHoverWithin(TfrmPlenovaMain& window, unsigned node, const char* what) {
    const std::optional<TTileRect> tile = window.TreemapPanel().Pointer().TileOf(node);
    if (!tile) {
        std::printf("| hover within %s | (no tile: node %u, %zu tiles, drawing %s) | < 5 ms |\n",
                    what, node, window.TreemapPanel().Widget().Tiles().Size(),
                    window.TreemapPanel().Widget().HasDrawing() ? "shown" : "none");
        return;
    }
    const TTileRect& t = *tile;
    // Tiles have fractional sizes. One at x 10.7 with width 0.4 would be cut to width 0 and leave
    // an empty range for the random points; with at least 1 the range is 10 to 10.
    const QRect area(int(t.x), int(t.y), std::max(1, int(t.width)), std::max(1, int(t.height)));
    const auto [mean, longest] = HoverOver(window, RandomPoints(area, 300));
    std::printf(
        "| hover (hit test, outline, status) within %s | mean %.2f ms, longest %.2f ms | "
        "< 5 ms |\n",
        what, mean, longest);
}

void MeasureTreemap(TfrmPlenovaMain& window, TStallMonitor& stalls, const std::string& imageFile) {
    TTreemapWidget& map = window.TreemapPanel().Widget();
    // A treemap of about 1920 × 1080 below a short tree.
    window.resize(1920 + 12, 1080 + 460);
    window.findChild<QSplitter*>(QStringLiteral("splTreemap"))->setSizes({200, 1080 + 24});
    // Waits until the image has the widget's size, because an image from before the resize would
    // still have tiles laid out for the old one.
    RunUntil([&] { return map.HasDrawing() && map.Image().size() == map.size(); });
    std::printf("| treemap size | %d × %d |  |\n", map.width(), map.height());

    // The inset of 4 pixels keeps the points off the map's outer edge.
    const auto [mean, longest] =
        HoverOver(window, RandomPoints(map.rect().adjusted(4, 4, -4, -4), 500));
    std::printf(
        "| hover (hit test, outline, status), 500 points | mean %.2f ms, longest %.2f ms | "
        "< 5 ms |\n",
        mean, longest);

    // Clicks: the node selected, its folders opened and the row shown.
    double clicks = 0, slowest = 0;
    // The seed is the same, so on an unchanged map these are the first 20 of the hover points.
    const std::vector<QPoint> points = RandomPoints(map.rect().adjusted(4, 4, -4, -4), 20);
    for (const QPoint& at : points) {
        const auto start = TClock::now();
        Send(map, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Send(map, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        QApplication::processEvents();
        // Painting the tree is part of the figure, as a click counts as done only when its row is
        // visible.
        window.TreePanel().View().viewport()->repaint();
        const double ms = MsSince(start);
        clicks += ms;
        slowest = std::max(slowest, ms);
    }
    std::printf(
        "| click → node selected and its row revealed, 20 clicks | mean %.0f ms, longest "
        "%.0f ms | < 100 ms |\n",
        clicks / double(points.size()), slowest);

    // Zoom to the largest folder below the first source, and back out.
    TFolderTree& tree = *window.Tree();
    const TNodeId top = tree.TopLevelNodes().front();
    // Looks at direct children only and compares allocated size. On a tie the first stays: of 5, 9
    // and 9 the second child is taken.
    TNodeId folder = kNoNode;
    for (const TNodeId child : tree.Children(top))
        if (tree.Record(child).IsFolder() &&
            (folder == kNoNode || tree.Record(child).SubFoldersTotSizeAlloc >
                                      tree.Record(folder).SubFoldersTotSizeAlloc))
            folder = child;
    // Leaves the folder as the only selected node, for the zoom to act on.
    tree.Nodes().ClearSelection();
    tree.Nodes().SetSelected(folder, true);
    stalls.Reset();
    Row("zoom to the largest folder (drawn)",
        Redraw(window, [&] { window.Action("actZoom")->trigger(); }), "ms", "< 250 ms");
    Row("unzoom (drawn)", Redraw(window, [&] { window.Action("actUnzoom")->trigger(); }), "ms",
        "< 250 ms");
    // Covers zoom and unzoom together, since the monitor was reset before the first of them.
    Row("longest GUI stall while zooming", stalls.LongestMs(), "ms", "< 100 ms");

    // A redraw for a new size, with the tree sorted by name and then by
    // size (the layout keeps its own order either way); then a real resize,
    // which first waits ~100 ms for the size to settle.
    emit window.TreePanel().View().header()->sectionClicked(
        TFolderTreeModel::ModelColumnOf(kTreeFolder));
    // The header click comes before Redraw starts its clock, so sorting is not counted in this
    // figure.
    Row("redraw, tree sorted by \"Folder\"",
        Redraw(window, [&] { window.TreemapPanel().Redraw(false, true); }), "ms", "< 250 ms");
    emit window.TreePanel().View().header()->sectionClicked(
        TFolderTreeModel::ModelColumnOf(kTreeSize));
    Row("redraw, tree sorted by \"Size\"",
        Redraw(window, [&] { window.TreemapPanel().Redraw(false, true); }), "ms", "< 250 ms");
    stalls.Reset();
    // Nothing asks for a drawing here: 40 pixels less width must make the map redraw by itself.
    Row("window resized → redrawn (incl. the ~100 ms wait for the size to settle)",
        Redraw(window, [&] { window.resize(window.size() - QSize(40, 0)); }), "ms", "—");
    Row("longest GUI stall while resizing and redrawing", stalls.LongestMs(), "ms", "< 100 ms");

    // Up to 100,000 selected files outlined (their nodes found first).
    tree.Nodes().ClearSelection();
    size_t selected = 0;
    const TTreemapTiles& tiles = map.Tiles();
    // Stops at 100,000 selected or at the last tile. Groups and folders are passed over, and a
    // tile whose item has no node in the tree is not counted, so the printed number can be lower.
    for (TTileIndex i = 0; i < tiles.Size() && selected < 100000; ++i)
        if (!tiles[i].Group && !tiles[i].Record->IsFolder())
            if (const TNodeId node = FindNodeOfItem(tree, tiles[i].Item()); node != kNoNode) {
                tree.Nodes().SetSelected(node, true);
                ++selected;
            }
    // Started after the loop, so looking up and selecting the nodes is not counted, only the
    // reaction to the change.
    auto start = TClock::now();
    window.Document().NotifySelectionChanged();
    std::printf("| %zu selected nodes found among the tiles | %.1f ms | < 30 ms |\n", selected,
                MsSince(start));
    start = TClock::now();
    // Painted at once rather than queued, so the time covers the drawing of the outlines.
    map.repaint();
    std::printf("| repaint with %zu selected tiles outlined | %.1f ms | < 30 ms |\n",
                map.Selected().size(), MsSince(start));
    tree.Nodes().ClearSelection();
    window.Document().NotifySelectionChanged();

    // The image at 3840 × 2160, full quality, written.
    TTreemapColours colours = window.TreemapPanel().Colours();
    // Set by hand, so the image does not depend on the size of the widget; only the colours and
    // the format come from the window.
    TTreemapOptions options;
    options.Width = 3840;
    options.Height = 2160;
    options.ShowAllocated = true;
    options.Format = window.Format();
    const auto exportStart = TClock::now();
    // The path is widened byte by byte to UTF-16, which is right for plain ASCII, so imageFile
    // must hold nothing else.
    WriteTreemapImage(std::u16string(imageFile.begin(), imageFile.end()), TreemapInputOf(tree),
                      colours, TShading(), options);
    Row("image 3840 × 2160 drawn in full and written as PNG", MsSince(exportStart), "ms", "< 2 s");
}

}  // namespace plenova::bench
