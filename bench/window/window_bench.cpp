// The window at scale, on the offscreen platform: a start-up target scanned
// into the window, then the list operations a user runs on it. Prints one
// Markdown table. Targets: a synthetic 1,000,000-record dump (made when
// missing) or any folder, dump or result file.
//   window-bench TARGET [--wide | --types | --shell | --live | --large RECORDS |
//                        --compare BASELINE]
// --wide: TARGET holds one folder of many files; its group node is expanded.
// --types: TARGET holds many extensions, ".log" among them; the file types
// are filled, sorted and selected.
// --settings: catalogue, language switch, theme switch and update check.
// --live: TARGET is a folder; files are written into it and removed while
// the window follows (the benchmark runs in a mount namespace of its own
// when root, and then also mounts to time a rebuild of the target list).
// --large: TARGET is a synthetic dump of RECORDS records (made when
// missing); the scan, the load and the treemap's drawing are timed.
// --compare: the result compared with BASELINE, an earlier scan of TARGET.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/name_fold.h"
#include "fixtures/mft_record_builder.h"
#include "fixtures/synthetic_mft.h"
#include "gui/file_dialogs.h"
#include "gui/file_view_panel.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/main_window.h"
#include "gui/status_strip.h"
#include "gui/treemap_panel.h"
#include "window/bench_support.h"
#include "window/file_view_figures.h"
#include "window/live_figures.h"
#include "window/settings_figures.h"
#include "window/shell_figures.h"
#include "window/treemap_figures.h"

namespace {

using namespace plenova;
using namespace plenova::bench;

void MakeSyntheticDump(const std::string& path, uint64_t records) {
    fixtures::SyntheticMftShape shape;
    shape.records = records;
    const std::vector<uint8_t> table = fixtures::MakeSyntheticMft(shape);
    fixtures::WriteDumpFile(path, table, fixtures::DumpTrailer::VolData2,
                            fixtures::MakeVolumeData(shape.records), 'C');
}

// Notes when the tree's viewport has been painted with a result.
class TPaintWatch : public QObject {
  public:
    explicit TPaintWatch(TfrmPlenovaMain& window) : FWindow(window) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && FWindow.Tree() && !FPainted)
            QTimer::singleShot(0, this, [this] {
                if (!FPainted) FPainted = TClock::now();
            });
        return false;
    }
    std::optional<TClock::time_point> FPainted;

  private:
    TfrmPlenovaMain& FWindow;
};

template <class Action>
double Timed(TfrmPlenovaMain& window, Action action) {
    const auto start = TClock::now();
    action();
    window.TreePanel().View().viewport()->repaint();  // layout and paint included
    QApplication::processEvents();
    return Ms(TClock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: window-bench TARGET [--wide|--types|--shell|--live|--settings|--large "
                     "[RECORDS]|--compare BASELINE]\n");
        return 2;
    }
    const std::string target = argv[1];
    const std::string mode = argc > 2 ? argv[2] : "";
    const bool wide = mode == "--wide";
    if (mode == "--large" && !std::filesystem::exists(target))
        MakeSyntheticDump(target, argc > 3 ? std::stoull(argv[3]) : 2'000'000);
    // Mounts made to time the target list stay in this process.
    const bool privateMounts = mode == "--live" && ::geteuid() == 0 &&
                               ::unshare(CLONE_NEWNS) == 0 &&
                               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    InitNameFoldTable();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const std::string config = std::filesystem::temp_directory_path() / "plenova-window-bench";
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    TConfiguration configuration = TConfiguration::Load({config + "/Plenova3.ini", true, {}});
    const auto started = TClock::now();
    TfrmPlenovaMain window(
        TWindowStart{TCommandLine({target, "--configfolder=" + config}), config, {}},
        configuration);
    window.resize(1400, 900);
    TStallMonitor stalls;
    TPaintWatch paints(window);
    window.TreePanel().View().viewport()->installEventFilter(&paints);
    std::optional<TClock::time_point> scanEnd;
    QObject::connect(&window.Requests().Controller(), &TScanController::Finishing,
                     [&] { scanEnd = TClock::now(); });
    const long rssBefore = RssKiB();
    window.show();
    while (!paints.FPainted)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double stall = stalls.LongestMs();
    // Files of no size at all give no treemap: do not wait for one then.
    const auto waitFrom = TClock::now();
    RunUntil([&] { return window.TreemapPanel().Drawings() > 0 || MsSince(waitFrom) > 20000; });
    const double treemapStall = stalls.LongestMs();
    const double treemapShown = Ms(TClock::now() - *scanEnd);
    const long rssLoaded = RssKiB();
    const size_t records = window.Document().Result()->Session->Stores()[0]->FFileList.size();

    std::printf("\nWindow on %s (%zu records), offscreen\n", target.c_str(), records);
    std::printf("| measure | value | target |\n|---|---|---|\n");
    Row("start → scanned and painted", Ms(*paints.FPainted - started), "ms", "—");
    Row("scan end → painted tree", Ms(*paints.FPainted - *scanEnd), "ms", "< 300 ms");
    Row("longest GUI stall during scan and load", stall, "ms", "< 100 ms");
    // run-window.sh sets this beside the job's figure for the same target.
    std::printf(
        "| memory of the result (resident after load − before the scan) | %.1f MiB "
        "(%.1f B/record) | — |\n",
        (rssLoaded - rssBefore) / 1024.0, (rssLoaded - rssBefore) * 1024.0 / double(records));
    std::printf("| resident memory after load | %ld MiB | — |\n", rssLoaded / 1024);
    Row("scan end → treemap shown", treemapShown, "ms", "—");
    Row("longest GUI stall from the start until the treemap is shown", treemapStall, "ms",
        "< 100 ms");
    if (mode == "--large") return 0;

    if (mode == "--shell") {
        MeasureShellOperations(window, stalls);
        return 0;
    }
    if (mode == "--live") {
        MeasureLiveResults(window, stalls, target, privateMounts);
        return 0;
    }
    if (mode == "--settings") {
        const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
        MeasureSettings(window, configuration,
                        (self.parent_path().parent_path() / "src" / "plenova").string(),
                        PLENOVA_SOURCE_DIR "/tests/app/update_server.py");
        return 0;
    }
    if (mode == "--types") {
        MeasureFileTypes(window);
        return 0;
    }
    if (mode == "--compare") {
        // The result set beside an earlier scan of the same target (argv[3]):
        // from the command to the columns shown, the window's longest stall
        // meanwhile, and the memory the comparison keeps.
        const std::string baseline = argc > 3 ? argv[3] : "";
        SetDialogAnswerer([baseline](const QString&) { return QString::fromStdString(baseline); });
        const long rssBefore = RssKiB();
        stalls.Reset();
        const auto start = TClock::now();
        window.Action("actCompareWith")->trigger();
        RunUntil([&] { return window.Document().Idle() && window.Document().Comparison(); });
        const double ms = MsSince(start);
        Row("compared with the baseline: command → columns shown", ms, "ms", "—");
        Row("longest GUI stall while the comparison loads", stalls.LongestMs(), "ms", "< 100 ms");
        std::printf(
            "| memory the comparison keeps (resident after − before) | %.1f MiB (%.1f "
            "B/record) | ≤ 40 B/record |\n",
            (RssKiB() - rssBefore) / 1024.0, (RssKiB() - rssBefore) * 1024.0 / double(records));
        std::printf("| status | %s |  |\n", window.StatusText().toStdString().c_str());
        return 0;
    }
    TFolderTreeView& view = window.TreePanel().View();
    TFolderTreeModel& model = window.TreePanel().Model();
    if (wide) {
        // The folder's files sit in one group node below the root, not built
        // until it is opened: the timing includes building and sorting them.
        const QModelIndex root = model.index(0, 0);
        QModelIndex group;
        for (int row = 0; row < model.rowCount(root); ++row)
            if (window.Tree()
                    ->Nodes()
                    .Node(TFolderTreeModel::NodeOf(model.index(row, 0, root)))
                    .IsGroup())
                group = model.index(row, 0, root);
        const double ms = Timed(window, [&] { view.expand(group); });
        std::printf("| expanding %d children | %.0f ms | < 150 ms |\n", model.rowCount(group), ms);
        // The files are one byte each, and allocated nothing on some file
        // systems: the areas go by size.
        window.Action("actShowAllocatedSize")->setChecked(false);
        MeasureHoverWithin(window, TFolderTreeModel::NodeOf(group), "the folder of 100,000 files");
        return 0;
    }
    const int size = TFolderTreeModel::ModelColumnOf(kTreeSize);
    Row("header sort, folders shown as loaded",
        Timed(window, [&] { emit view.header()->sectionClicked(size); }), "ms", "< 500 ms");
    Row("Expand All", Timed(window, [&] { window.Action("actExpandAll")->trigger(); }), "ms",
        "< 2 s");
    const long rssExpanded = RssKiB();
    Row("header sort, everything expanded",
        Timed(window, [&] { emit view.header()->sectionClicked(size); }), "ms", "< 500 ms");
    Row("select all and total the selection", Timed(window, [&] { view.selectAll(); }), "ms",
        "< 100 ms");
    std::printf("| selection | %s |  |\n", qPrintable(window.TreePanel().Status().PanelText(0)));
    Row("repaint with every row selected (Qt tests each cell against every range)",
        Timed(window, [] {}), "ms", "—");
    const auto sortStart = TClock::now();
    emit view.header()->sectionClicked(size);
    const double sortOnly = Ms(TClock::now() - sortStart);
    const double paint = Timed(window, [] {});
    std::printf(
        "| header sort, everything expanded and selected | %.0f ms (sort %.0f ms, "
        "first paint %.0f ms) | < 500 ms |\n",
        sortOnly + paint, sortOnly, paint);
    // The totals walk at its longest: every file selected, no folder, so no
    // selected ancestor ends the walk early.
    TNodeTree& nodes = window.Tree()->Nodes();
    nodes.ClearSelection();
    for (TNodeId id = 1; id < nodes.Size(); ++id)
        if (!nodes.Node(id).Record->IsFolder() && !nodes.Node(id).IsGroup())
            nodes.SetSelected(id, true);
    const auto totalsStart = TClock::now();
    const TSelectionTotals totals = window.Tree()->SelectionTotals();
    const QString text = TFolderTree::SelectionTotalsText(totals, window.Format());
    std::printf("| totals of %zu selected files | %.1f ms | < 100 ms |\n", totals.Items,
                Ms(TClock::now() - totalsStart));
    (void)text;
    std::printf("| memory after Expand All | %ld MiB (+%.1f B/record) | — |\n", rssExpanded / 1024,
                (rssExpanded - rssLoaded) * 1024.0 / double(records));
    // Scanned again with everything expanded: what was open is remembered
    // and opened again on the new tree.
    nodes.ClearSelection();
    SetDialogAnswerer([&](const QString&) { return QString::fromStdString(target); });
    stalls.Reset();
    scanEnd.reset();
    window.Requests().Execute(TScanRequests::TInitiator::ScanButton);
    RunUntil([&] { return scanEnd && window.Document().Idle() && window.Tree(); });
    const double rescanShown = Ms(TClock::now() - *scanEnd);
    const double rescanStall = stalls.LongestMs();
    SetDialogAnswerer({});
    Row("rescan with everything expanded: scan end → tree shown, opened as before", rescanShown,
        "ms", "—");
    Row("longest GUI stall during that rescan", rescanStall, "ms", "< 100 ms");
    // The treemap and the file list from a tree as a user leaves it: folded,
    // nothing selected (the rescan's tree: the one above is gone).
    window.Tree()->Nodes().ClearSelection();
    window.Action("actResetTreeExpansion")->trigger();
    MeasureTreemap(window, stalls, config + "/treemap.png");
    window.Action("actResetTreeExpansion")->trigger();
    MeasureFileView(window, stalls);
    return 0;
}
