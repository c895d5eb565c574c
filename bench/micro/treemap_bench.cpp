// The treemap of a synthetic store of 1,000,000 records at 1920 × 1080:
// a file image (every pixel computed, labels, PNG) and a screen redraw
// (fast draw). Layout, shading and label times are reported as counters.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>

#include "engine/name_sort.h"
#include "fixtures/synthetic_store.h"
#include "treemap/draw_treemap.h"
#include "views/extension_summary.h"

namespace {

using namespace plenova;

// The input of both benchmarks. The stores must be filled first: the tree is loaded from them, and
// the colours are set from the twelve extensions that the summary of the same stores puts on top.
struct Shared {
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;
    TTreemapColours colours;
    Shared() {
        stores = fixtures::MakeScannedSyntheticStores();
        tree.LoadTree(stores);
        colours.SetTop12(BuildExtensionSummary(stores).ExtSizesTop12);
    }
};

Shared& Data() {
    static Shared shared;
    return shared;
}

// Takes the values of the last iteration, not a mean, since the loops overwrite them each time
// round.
void Report(benchmark::State& state, const TTreemapTimings& t, double encodeMs, size_t tiles) {
    state.counters["tiles"] = double(tiles);
    state.counters["layout_ms"] = t.LayoutMs;
    state.counters["shading_ms"] = t.ShadingMs;
    state.counters["labels_ms"] = t.LabelsMs;
    state.counters["draw_ms"] = t.TotalMs;
    state.counters["png_ms"] = encodeMs;
}

void BM_TreemapImageWithPng(benchmark::State& state) {
    Shared& data = Data();
    TTreemapOptions options;
    options.MeasureTimings = true;
    options.KeepTiles = false;  // as an image written to a file is drawn
    TShading shading;
    shading.FastDraw = false;
    TTreemapTimings timings;
    double encodeMs = 0;
    size_t tiles = 0;
    for (auto _ : state) {
        const TTreemapResult r =
            DrawTreemap(TreemapInputOf(data.tree), data.colours, shading, options);
        // The encoding gets its own clock, but it also runs inside the timed loop: the benchmark's
        // time is drawing plus encoding, and png_ms tells the two apart.
        const auto start = std::chrono::steady_clock::now();
        const QByteArray png = EncodePng(r.Image);
        encodeMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        timings = r.Timings;
        tiles = r.Tiles.Size();
        benchmark::DoNotOptimize(png.size());
    }
    Report(state, timings, encodeMs, tiles);
}
BENCHMARK(BM_TreemapImageWithPng)->Unit(benchmark::kMillisecond);

void BM_TreemapScreenRedraw(benchmark::State& state) {
    Shared& data = Data();
    TTreemapOptions options;
    options.OnScreen = true;
    TShading shading;
    TTreemapTimings timings;
    // Empty at first, so the first redraw has no earlier image or tiles to reuse; later ones get
    // those of the iteration before.
    QImage previous;
    TTreemapTiles previousTiles;
    size_t tiles = 0;
    for (auto _ : state) {
        options.Reuse = &previous;  // a redraw reuses the window's image and tiles
        options.ReuseTiles = &previousTiles;
        TTreemapResult r = DrawTreemap(TreemapInputOf(data.tree), data.colours, shading, options);
        timings = r.Timings;
        tiles = r.Tiles.Size();
        // Handed on to the next iteration by moving, without a copy. The tile count has to be read
        // before this, as the moved-from result can no longer be relied on for it.
        previous = std::move(r.Image);
        previousTiles = std::move(r.Tiles);
    }
    Report(state, timings, 0, tiles);
}
BENCHMARK(BM_TreemapScreenRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object exists, because Qt picks its platform plugin
    // while constructing it. With offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text needs a QGuiApplication, hence a main of its own here. It takes Qt's options
    // out of argv before the benchmark library reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
