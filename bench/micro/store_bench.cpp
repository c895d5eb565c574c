// Micro-benchmarks of the record store on a synthetic tree of 1,000,000
// records (10% folders, depth 6-12, 20-character names).
#include <benchmark/benchmark.h>

#include "engine/name_sort.h"
#include "fixtures/synthetic_store.h"

namespace {

using namespace plenova;

TNTFS_FILES& SharedStore() {
    static auto store = fixtures::MakeSyntheticStore({});
    return *store;
}

void BM_CalculateDirSizes(benchmark::State& state) {
    TNTFS_FILES& store = SharedStore();
    for (auto _ : state)
        store.CalculateDirSizes(true, false, true, false, false);
    state.SetItemsProcessed(state.iterations() * store.FFileList.size());
}
BENCHMARK(BM_CalculateDirSizes)->Unit(benchmark::kMillisecond);

// The same with the latest file dates carried up to every folder, as the
// program does by default.
void BM_CalculateDirSizesWithDates(benchmark::State& state) {
    TNTFS_FILES& store = SharedStore();
    store.FShowMaxModifiedDate = true;
    for (auto _ : state)
        store.CalculateDirSizes(true, false, true, false, false);
    store.FShowMaxModifiedDate = false;
    state.SetItemsProcessed(state.iterations() * store.FFileList.size());
}
BENCHMARK(BM_CalculateDirSizesWithDates)->Unit(benchmark::kMillisecond);

void BM_SetNameSortIndex(benchmark::State& state) {
    TNTFS_FILES& store = SharedStore();
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh, unsorted Children lists, as after a scan.
        store.CalculateDirSizes(true, false, true, false, false);
        state.ResumeTiming();
        int32_t index = 1;
        SetNameSortIndex(store.FFileList.front(), index);
    }
    state.SetItemsProcessed(state.iterations() * store.FFileList.size());
}
BENCHMARK(BM_SetNameSortIndex)->Unit(benchmark::kMillisecond);

// Memory: arena bytes (records and names) per record, and the whole store's
// per-record footprint including lists, indexes and Children storage.
void BM_StoreMemory(benchmark::State& state) {
    TNTFS_FILES& store = SharedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.ArenaBytes());
    const double records = static_cast<double>(store.FFileList.size());
    const double lists =
        (store.FFileList.capacity() + store.FDirList.capacity() + records) * sizeof(PMFT_RECORD) +
        (store.FFileListIndex.capacity() + store.FDirListIndex.capacity()) * sizeof(int32_t);
    state.counters["arena_bytes_per_record"] = store.ArenaBytes() / records;
    state.counters["store_bytes_per_record"] = (store.ArenaBytes() + lists) / records;
    int depthMax = 0;
    double depthSum = 0;
    for (const TMFT_RECORD* r : store.FFileList) {
        int depth = 0;
        for (const TMFT_RECORD* p = r->ParentMFTRec; p; p = p->ParentMFTRec)
            ++depth;
        depthSum += depth;
        depthMax = std::max(depthMax, depth);
    }
    state.counters["depth_mean"] = depthSum / records;
    state.counters["depth_max"] = depthMax;
}
BENCHMARK(BM_StoreMemory)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
