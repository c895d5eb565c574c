// Export of a synthetic store of 1,000,000 records to CSV and import of the
// file back, warm cache (the file lives in the temporary folder).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/file_name_encoding.h"
#include "engine/name_sort.h"
#include "fixtures/synthetic_store.h"
#include "resultfile/csv_export.h"
#include "views/folder_tree.h"

namespace {

using namespace plenova;

struct Shared {
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;
    TFileList files;
    std::string path;
    Shared() {
        stores = fixtures::MakeScannedSyntheticStores();
        tree.LoadTree(stores);
        path = (std::filesystem::temp_directory_path() /
                ("plenova-bench-" + std::to_string(::getpid()) + ".csv"))
                   .string();
    }
    ~Shared() { std::filesystem::remove(path); }
    void Export() {
        TExportContext context;
        context.settings.exportdrivecapacity = false;
        ExportResultFile(BytesToUtf16(path), TExportView::Tree, tree, files, context);
    }
};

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

void BM_ImportCsv(benchmark::State& state) {
    Shared& data = Data();
    data.Export();
    size_t records = 0;
    for (auto _ : state) {
        auto store = std::make_unique<TNTFS_FILES>(TSourceKind::Slow, BytesToUtf16(data.path));
        store->ProcessMFTRecords();
        records = store->FFileList.size();
        if (store->WasError) state.SkipWithError("import failed");
        state.PauseTiming();  // freeing the store is not part of the import
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records));
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
