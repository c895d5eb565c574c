// Export of a synthetic store of 1,000,000 records to CSV and to the JSON
// format of ncdu and gdu, and import of each file back, warm cache (the
// files live in the temporary folder).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/file_name_encoding.h"
#include "engine/name_sort.h"
#include "fixtures/synthetic_store.h"
#include "resultfile/csv_export.h"
#include "resultfile/ncdu_export.h"
#include "views/folder_tree.h"

namespace {

using namespace plenova;

// What the export and import benchmarks work on. The constructor scans first, then loads the tree
// from the stores; files stays as constructed and is passed on only because the export call takes
// a list as well. Members are destroyed in reverse order, so the tree goes before its stores.
struct Shared {
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;
    TFileList files;
    std::string path, jsonPath;
    Shared() {
        stores = fixtures::MakeScannedSyntheticStores();
        tree.LoadTree(stores);
        // The process id keeps two runs at the same time from writing to one file.
        path = (std::filesystem::temp_directory_path() /
                ("plenova-bench-" + std::to_string(::getpid()) + ".csv"))
                   .string();
        // Cuts the four characters of ".csv": plenova-bench-4242.csv gives
        // plenova-bench-4242.json.
        jsonPath = path.substr(0, path.size() - 4) + ".json";
    }
    // Runs at program exit, as the one instance is static. Removing a file that was not written is
    // no error, so a run of a single benchmark ends cleanly too.
    ~Shared() {
        std::filesystem::remove(path);
        std::filesystem::remove(jsonPath);
    }
    void ExportJson() {
        ExportNcduJson(BytesToUtf16(jsonPath), tree, TExportContext{}, {"bench", 0});
    }
    void Export() {
        TExportContext context;
        context.settings.exportdrivecapacity = false;
        ExportResultFile(BytesToUtf16(path), TExportView::Tree, tree, files, context);
    }
};

// Benchmarks call this before their timed loop, so the scan and the tree load of the first call
// stay out of the figures.
Shared& Data() {
    static Shared shared;
    return shared;
}

void BM_ExportCsv(benchmark::State& state) {
    Shared& data = Data();
    for (auto _ : state)
        data.Export();
    state.SetItemsProcessed(state.iterations() *
                            static_cast<int64_t>(data.stores[0]->FFileList.size()));
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(data.path)) / 1e6;
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

// A file read back as a source: records made, no totals.
void ImportFile(benchmark::State& state, const std::string& path) {
    size_t records = 0;
    for (auto _ : state) {
        // On the heap so that it can be freed at a chosen point, while the clock is stopped.
        auto store = std::make_unique<TNTFS_FILES>(TSourceKind::Slow, BytesToUtf16(path));
        store->ProcessMFTRecords();
        records = store->FFileList.size();
        if (store->WasError) state.SkipWithError("import failed");
        state.PauseTiming();  // freeing the store is not part of the import
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records));
    state.counters["records"] = static_cast<double>(records);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_ImportCsv(benchmark::State& state) {
    // Writes the file first, outside the timed loop, so the import does not depend on the export
    // benchmark having been run or selected.
    Data().Export();
    ImportFile(state, Data().path);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

void BM_ExportNcduJson(benchmark::State& state) {
    Shared& data = Data();
    for (auto _ : state)
        data.ExportJson();
    state.SetItemsProcessed(state.iterations() *
                            static_cast<int64_t>(data.stores[0]->FFileList.size()));
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(data.jsonPath)) / 1e6;
}
BENCHMARK(BM_ExportNcduJson)->Unit(benchmark::kMillisecond);

void BM_ImportNcduJson(benchmark::State& state) {
    // The JSON file is made here for the same reason as the CSV file above.
    Data().ExportJson();
    ImportFile(state, Data().jsonPath);
}
BENCHMARK(BM_ImportNcduJson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
