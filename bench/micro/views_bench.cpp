// The view models over a synthetic store of 1,000,000 records: loading the
// folder tree (and building a lazy one whole), the ranked file list (first load with sorting, and a
// reload in the same order), the extension summary and duplicate detection.
#include <benchmark/benchmark.h>

#include "engine/name_sort.h"
#include "fixtures/synthetic_store.h"
#include "views/duplicates.h"
#include "views/extension_summary.h"
#include "views/file_list.h"
#include "views/folder_tree.h"

namespace {

using namespace plenova;

// Made once and shared by the benchmarks below. The store comes without a call to compute totals
// or name order; Rescan adds those.
TNTFS_FILES_ARRAY& SharedStores() {
    static TNTFS_FILES_ARRAY stores = [] {
        TNTFS_FILES_ARRAY s;
        s.push_back(fixtures::MakeSyntheticStore({}));
        return s;
    }();
    return stores;
}

// Totals and name order as a scan leaves them; LoadTree consumes Children.
void Rescan(TNTFS_FILES_ARRAY& stores) {
    int32_t index = 1;
    for (auto& store : stores) {
        // This comes first because it leaves fresh, unsorted Children lists, which the next call
        // then puts in name order.
        store->CalculateDirSizes(true, false, true, false, false);
        SetNameSortIndex(store->MFTRoot, index);
    }
}

// Loads the tree on the first call only: the initialiser of loaded runs once, and the flag has no
// other use. Rescan must come before LoadTree, which needs the totals and the Children lists.
TFolderTree& SharedTree() {
    static TFolderTree tree;
    static const bool loaded = [] {
        Rescan(SharedStores());
        tree.LoadTree(SharedStores());
        return true;
    }();
    (void)loaded;
    return tree;
}

void BM_LoadTree(benchmark::State& state) {
    TNTFS_FILES_ARRAY& stores = SharedStores();
    size_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Needed before each load, since the load before it used up the Children lists. It runs
        // with the clock stopped.
        Rescan(stores);
        auto tree = std::make_unique<TFolderTree>();  // a first load: fresh arrays
        state.ResumeTiming();
        tree->LoadTree(stores);
        state.PauseTiming();
        // The node count is read and the tree freed while the clock is stopped, so the figure is
        // the load without its clean-up.
        nodes = tree->Nodes().Size();
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetItemsProcessed(state.iterations() * stores[0]->FFileList.size());
}
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond);

void BM_FileListFirstLoad(benchmark::State& state) {
    TFolderTree& tree = SharedTree();
    TFileList list;
    for (auto _ : state) {
        state.PauseTiming();
        // Drops the sorted order kept from the previous iteration, so that each timed load has to
        // sort again.
        list.InvalidateSortedLists();
        state.ResumeTiming();
        list.LoadFileList(SharedStores(), tree.Sources(), {.Limit = 1000});
    }
    state.counters["rows"] = static_cast<double>(list.TotFilesNum);
}
BENCHMARK(BM_FileListFirstLoad)->Unit(benchmark::kMillisecond);

void BM_FileListReload(benchmark::State& state) {
    TFolderTree& tree = SharedTree();
    TFileList list;
    // An untimed load first: the timed ones repeat it with the same arguments and find the order
    // already there.
    list.LoadFileList(SharedStores(), tree.Sources(), {.Limit = 1000});
    for (auto _ : state)
        list.LoadFileList(SharedStores(), tree.Sources(), {.Limit = 1000});
    state.counters["rows"] = static_cast<double>(list.TotFilesNum);
}
BENCHMARK(BM_FileListReload)->Unit(benchmark::kMillisecond);

void BM_ExtensionSummary(benchmark::State& state) {
    size_t keys = 0;
    // Only the number of keys is kept; the summary itself is a temporary, so freeing it is timed
    // along with building it.
    for (auto _ : state)
        keys = BuildExtensionSummary(SharedStores()).ExtSizes.size();
    state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(BM_ExtensionSummary)->Unit(benchmark::kMillisecond);

void BM_LocateDuplicates(benchmark::State& state) {
    // Called for its effect on the stores, not for the tree: it makes sure totals and name order
    // were computed, even when this benchmark runs alone.
    SharedTree();
    TNTFS_FILES_ARRAY& stores = SharedStores();
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the field back so that each timed call starts from the same value, not from what
        // the call before may have left there.
        stores[0]->DuplicatesLocatedMethod = kDupNone;
        state.ResumeTiming();
        LocateDuplicates(stores, kDupNameSize);
    }
}
BENCHMARK(BM_LocateDuplicates)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
