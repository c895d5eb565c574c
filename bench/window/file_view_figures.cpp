/*
 * Drives the program's main window through its own widgets, found by object name, and prints a
 * Markdown row for each time, stall or memory figure. The File View part makes one change at a
 * time, waits for the panel's Loading and Shown signals, which a small watcher counts, and then
 * forces a repaint so that painting is in the figure. Its steps build on each other: the limit,
 * sort order, search text and duplicates mode left by one are the start of the next, so changing
 * their order changes what later rows mean. The file types part calls the model directly and needs
 * a finished result in the window's document.
 */
#include "window/file_view_figures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <random>

#include "gui/file_list_model.h"
#include "gui/file_list_view.h"
#include "gui/file_type_list.h"
#include "gui/file_type_model.h"
#include "gui/file_view_panel.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/history_combo.h"
#include "gui/main_window.h"
#include "gui/status_strip.h"
#include "gui/treemap_panel.h"
#include "window/bench_support.h"

namespace plenova::bench {

namespace {

// findChild gives null when the name is absent or belongs to another class. The program then ends
// with a message, so callers can use the reference without a check. The window still owns the
// widget.
template <class Widget>
Widget& Child(TfrmPlenovaMain& window, const char* name) {
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    if (!widget) {
        std::fprintf(stderr, "no %s in the window\n", name);
        std::exit(1);
    }
    return *widget;
}

// Counts the loads the window starts and ends.
struct TLoadWatch {
    explicit TLoadWatch(TfrmPlenovaMain& window) {
        QObject::connect(&window.FileView(), &TFileViewPanel::Loading, [this] {
            ++started;
            lastStart = TClock::now();
        });
        QObject::connect(&window.FileView(), &TFileViewPanel::Shown, [this] {
            ++shown;
            lastShown = TClock::now();
        });
    }
    // Both counts only grow. A waiter copies one before it acts and then looks for a higher value,
    // so a signal sent in the middle of the change is not missed.
    int started = 0;
    int shown = 0;
    TClock::time_point lastStart{};
    TClock::time_point lastShown{};
};

// Makes a change and waits until the window has shown the list it leads to
// and painted it; returns the time from the load's start (or from the
// change when fromChange) to the painted list.
template <class Change>
double LoadAfter(TfrmPlenovaMain& window, TLoadWatch& loads, Change change,
                 bool fromChange = false) {
    auto& view = Child<TFileListView>(window, "vstFiles");
    // Copied before the change, as the load may end while change() is still running. The change
    // must lead to a load: setting a combo box to the entry it already shows sends no signal, and
    // the wait below would not end.
    const int shownBefore = loads.shown;
    const auto changed = TClock::now();
    change();
    RunUntil([&] { return loads.shown > shownBefore; });
    // Paints at once, where update() would only queue the painting for after the clock is read.
    view.viewport()->repaint();
    // If Loading comes 200 ms after the change and the list is painted at 500 ms, the result is
    // 300 ms, or 500 ms with fromChange.
    return MsSince(fromChange ? changed : loads.lastStart);
}

int RowCount(TfrmPlenovaMain& window) {
    return Child<TFileListView>(window, "vstFiles").model()->rowCount();
}

// Pages down through the list, painting each frame; returns the mean and
// the longest frame.
std::pair<double, double> ScrollFrames(TfrmPlenovaMain& window, int frames) {
    auto& view = Child<TFileListView>(window, "vstFiles");
    QScrollBar& bar = *view.verticalScrollBar();
    // A fixed seed, so that runs over a list of the same length jump to the same places.
    std::mt19937 rng(3);
    double total = 0, longest = 0;
    // frames must be above zero, as the mean divides by it. A call with 200 makes 100 page steps
    // and 100 jumps.
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = TClock::now();
        // Half the frames page on, half jump, as dragging the thumb does.
        if (frame % 2 == 0)
            bar.setValue(bar.value() + bar.pageStep());
        else
            bar.setValue(std::uniform_int_distribution<int>(0, bar.maximum())(rng));
        view.viewport()->repaint();
        const double ms = MsSince(start);
        total += ms;
        longest = std::max(longest, ms);
    }
    return {total / frames, longest};
}

}  // namespace

void MeasureFileView(TfrmPlenovaMain& window, TStallMonitor& stalls) {
    TLoadWatch loads(window);
    auto& pages = Child<QTabWidget>(window, "PageControl1");
    auto& limit = Child<QComboBox>(window, "cbMaxFiles");
    auto& dups = Child<QComboBox>(window, "cbDups");
    auto& search = Child<THistoryCombo>(window, "cbFileSearch");
    auto& view = Child<TFileListView>(window, "vstFiles");
    const int sizeColumn = TFileListModel::ModelColumnOf(kFileSize);

    // Set before the page is opened, so this change is not in the first figure. The entry is found
    // by its value, not its position.
    limit.setCurrentIndex(limit.findData(1000));
    Row("File View opened: limit 1,000, duplicates by name, size and date (the defaults), painted",
        LoadAfter(
            window, loads, [&] { pages.setCurrentIndex(1); }, true),
        "ms", "—");
    Row("list at limit 1,000 loaded and painted (no duplicates)",
        LoadAfter(window, loads, [&] { dups.setCurrentIndex(0); }), "ms", "< 300 ms");
    // Emitting the header's signal stands in for the mouse click, and the time counts from there,
    // including whatever passes before Loading.
    Row("header click at limit 1,000 (the top of the new order fetched), click → painted",
        LoadAfter(
            window, loads, [&] { emit view.header()->sectionClicked(sizeColumn); }, true),
        "ms", "—");

    // Memory and rows with the short list in place: the base for the memory per row below.
    const long rssLimited = RssKiB();
    const int limitedRows = RowCount(window);
    // Reset also forgets the last tick, so time spent between two measurements does not count as a
    // stall.
    stalls.Reset();
    const double all = LoadAfter(window, loads, [&] { limit.setCurrentIndex(0); });
    // The monitor learns of a gap only when its timer fires in the event loop, so the forced
    // repaint at the end of the load is not in this figure.
    const double allStall = stalls.LongestMs();
    const int allRows = RowCount(window);
    const long rssAll = RssKiB();
    std::printf("| \"ALL\" loaded and painted (%d rows) | %.0f ms | < 2 s |\n", allRows, all);
    Row("longest GUI stall while \"ALL\" loads", allStall, "ms", "< 100 ms");
    // Growth in memory over growth in rows: 20,000 KiB more for 1,000,000 more rows gives 20.5 B.
    // The lower bound of 1 avoids a division by zero when the folder has no more files than the
    // limit.
    std::printf("| memory per listed row (resident, ALL − limit 1,000) | %.1f B | < 32 B |\n",
                (rssAll - rssLimited) * 1024.0 / std::max(1, allRows - limitedRows));

    stalls.Reset();
    Row("\"ALL\" re-sorted by a header click, click → painted",
        LoadAfter(
            window, loads, [&] { emit view.header()->sectionClicked(sizeColumn); }, true),
        "ms", "< 1.5 s");
    Row("longest GUI stall while \"ALL\" re-sorts", stalls.LongestMs(), "ms", "< 100 ms");

    const auto [meanFrame, longestFrame] = ScrollFrames(window, 200);
    std::printf(
        "| scrolling \"ALL\": paging and jumping, 200 frames | mean %.1f ms, longest %.1f ms "
        "| < 16 ms a frame |\n",
        meanFrame, longestFrame);

    // A search over every path; a keystroke 50 ms into its load stops it.
    const int started = loads.started;
    search.lineEdit()->setText(QStringLiteral("q"));
    // Waits for the load itself to begin, so the 50 ms below do not include any delay between
    // typing and loading.
    RunUntil([&] { return loads.started == started + 1; });
    // With 7 loads started and shown so far, "q" brings started to 8. The stopped load then brings
    // shown to 8, and the load of "qz" brings both to 9, which is the + 2 waited for further down.
    const int shown = loads.shown;
    const auto loadStarted = TClock::now();
    // Ends after 50 ms, or earlier if the load is quicker. RunUntil sleeps until an event arrives;
    // the stall monitor's 5 ms timer keeps waking it, so the time is checked often enough.
    RunUntil([&] { return MsSince(loadStarted) >= 50 || loads.shown > shown; });
    // When false, the keystroke had nothing to stop; the time is then that of the next load, and
    // the row says so.
    const bool stillLoading = loads.shown == shown;
    const auto keystroke = TClock::now();
    search.lineEdit()->setText(QStringLiteral("qz"));
    RunUntil([&] { return loads.shown > shown; });
    std::printf(
        "| a keystroke 50 ms into a load of \"ALL\" (path search) → load stopped and "
        "shown | %.0f ms%s | < 100 ms |\n",
        Ms(loads.lastShown - keystroke), stillLoading ? "" : " (the load had ended)");
    // The reload of "qz", then everything at limit 1,000 again.
    RunUntil([&] { return loads.started == started + 2 && loads.shown == shown + 2; });
    // Two separate waits, so that neither reload runs on into the duplicates figure.
    LoadAfter(window, loads, [&] { search.lineEdit()->clear(); });
    LoadAfter(window, loads, [&] { limit.setCurrentIndex(limit.findData(1000)); });

    Row("duplicates by name and size located and the list (limit 1,000) painted",
        LoadAfter(window, loads, [&] { dups.setCurrentIndex(1); }), "ms", "< 1.5 s");

    // Apply Filter in path mode with the File View shown.
    window.Action("actFilterScanResults")->setChecked(true);
    Child<QRadioButton>(window, "rbMatchPathFilter").setChecked(true);
    Child<THistoryCombo>(window, "cbFilterInclude").SetText(QStringLiteral("*a*"));
    stalls.Reset();
    const auto applied = TClock::now();
    window.Action("actApplyFilter")->trigger();
    // This relies on trigger() having dropped the old tree by the time it returns; a tree still in
    // place would end the wait at once.
    RunUntil([&] { return window.Tree() != nullptr; });
    window.TreePanel().View().viewport()->repaint();
    const double filterMs = MsSince(applied);
    // Copied once the tree is there, so the wait is for the list shown after it and not for an
    // earlier one.
    const int shownBeforeFilter = loads.shown;
    RunUntil([&] { return loads.shown > shownBeforeFilter; });
    view.viewport()->repaint();
    // Both times count from the same trigger: 600 ms and 900 ms mean that the list followed the
    // tree by 300 ms.
    std::printf(
        "| Apply Filter \"*a*\", path mode: tree shown | %.0f ms (file list shown at "
        "%.0f ms) | < 2 s |\n",
        filterMs, MsSince(applied));
    Row("longest GUI stall while the filter applies", stalls.LongestMs(), "ms", "< 100 ms");
    std::printf("| filter result | %s |  |\n", qPrintable(window.StatusText()));
}

void MeasureFileTypes(TfrmPlenovaMain& window) {
    auto& list = Child<TFileTypeList>(window, "vstExt");
    // The cast is unchecked: the list must have a TFileTypeModel set directly, with no proxy model
    // in between.
    auto& model = *static_cast<TFileTypeModel*>(list.model());
    auto start = TClock::now();
    // Fills the model from the summary already computed, so the figure leaves out building it.
    // Result() is dereferenced without a check, so a scan must have finished before this function
    // is called.
    model.Load(window.Document().Result()->Summary);
    list.viewport()->repaint();
    std::printf("| file types filled and painted (%d extensions) | %.0f ms | < 100 ms |\n",
                model.rowCount(), MsSince(start));
    start = TClock::now();
    emit list.SortRequested(TFileTypeModel::ModelColumnOf(kTypeDescription));
    list.viewport()->repaint();
    Row("file types sorted by \"File Type\" (every type name looked up)", MsSince(start), "ms",
        "< 2 s");
    start = TClock::now();
    emit list.SortRequested(TFileTypeModel::ModelColumnOf(kTypeDescription));
    list.viewport()->repaint();
    Row("the same sort again (names known)", MsSince(start), "ms", "—");

    start = TClock::now();
    window.TreePanel().SelectFilesOfExtensions({QStringLiteral(".log")});
    // Read before the clock is, so the time covers the selection, the totals text and the repaint
    // together.
    const QString totals = window.TreePanel().Status().PanelText(0);
    window.TreePanel().View().viewport()->repaint();
    std::printf("| \"Select\" of the .log files with the totals, painted | %.0f ms | < 1 s |\n",
                MsSince(start));
    std::printf("| selection | %s |  |\n", qPrintable(totals));
}

}  // namespace plenova::bench
