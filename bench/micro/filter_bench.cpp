// FilterResults over a synthetic store of 1,000,000 records: a name-mode
// wildcard, a path-mode term and a regular expression.
#include <benchmark/benchmark.h>

#include "engine/ntfs_files.h"
#include "filter/filter_results.h"
#include "fixtures/synthetic_store.h"

namespace {

using namespace plenova;

// Built by the first benchmark that asks for it and kept until the program ends, so each pattern
// runs over the same records and making them is not timed.
TNTFS_FILES& SharedStore() {
    static auto store = fixtures::MakeSyntheticStore({});
    return *store;
}

// Counts the records left unmarked by reading Filtered after each filter run. That pass over
// FFileList is inside the timed loop and so part of the figure. kept restarts at 0 each time, so
// the counter shows one run's result, not a sum.
void RunFilter(benchmark::State& state, std::u16string_view include, bool fullpath) {
    TNTFS_FILES& store = SharedStore();
    size_t kept = 0;
    for (auto _ : state) {
        FilterResults(store, include, u"", true, fullpath, false);
        kept = 0;
        for (const TMFT_RECORD* r : store.FFileList)
            kept += !r->Filtered;
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * store.FFileList.size());
}

void BM_FilterNameWildcard(benchmark::State& state) {
    RunFilter(state, u"*a.b*", false);
}
BENCHMARK(BM_FilterNameWildcard)->Unit(benchmark::kMillisecond);

void BM_FilterPathMode(benchmark::State& state) {
    // The filter receives ab\*: the backslash is in the pattern itself while fullpath stays false.
    RunFilter(state, u"ab\\*", false);
}
BENCHMARK(BM_FilterPathMode)->Unit(benchmark::kMillisecond);

void BM_FilterPathNamesUp(benchmark::State& state) {
    RunFilter(state, u"abc", true);
}
BENCHMARK(BM_FilterPathNamesUp)->Unit(benchmark::kMillisecond);

void BM_FilterRegex(benchmark::State& state) {
    // The filter receives the expression between slashes; b7log.x, for one, fits it.
    RunFilter(state, u"/^[a-f][0-9]+.*\\.x/", false);
}
BENCHMARK(BM_FilterRegex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
