// End-to-end MFT pass over a synthetic dump of 1,000,000 records: open,
// read, decode, store, deferred records, orphans, totals. Also the two halves
// alone: reading the file in chunks, and decoding from memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "engine/ntfs_files.h"
#include "fixtures/mft_record_builder.h"
#include "fixtures/synthetic_mft.h"

namespace {

using namespace plenova;

constexpr uint64_t kRecords = 1'000'000;

std::string BenchDataFolder() {
    const char* folder = std::getenv("PLENOVA_BENCH_DATA");
    std::filesystem::create_directories(folder ? folder : "bench-data");
    return folder ? folder : "bench-data";
}

// The synthetic table as a dump and as a volume image, made once and kept.
const std::string& DumpPath() {
    static const std::string path = [] {
        const std::string dump = BenchDataFolder() + "/synthetic-1M-v2.mft";
        const std::string image = BenchDataFolder() + "/synthetic-1M-v2.img";
        if (!std::filesystem::exists(dump) || !std::filesystem::exists(image)) {
            fixtures::SyntheticMftShape shape;
            shape.records = kRecords;
            const std::vector<uint8_t> table = fixtures::MakeSyntheticMft(shape);
            fixtures::WriteDumpFile(dump, table, fixtures::DumpTrailer::VolData2,
                                    fixtures::MakeVolumeData(shape.records), 'C');
            fixtures::WriteSyntheticImage(image, table, shape);
        }
        return dump;
    }();
    return path;
}

std::string ImagePath() {
    DumpPath();
    return BenchDataFolder() + "/synthetic-1M-v2.img";
}

std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

long PeakRssKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

long CurrentRssKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void BM_MftPassEndToEnd(benchmark::State& state) {
    const std::u16string path = Wide(DumpPath());
    size_t records = 0;
    long rssBefore = CurrentRssKiB();
    long peakDuring = 0;
    for (auto _ : state) {
        TNTFS_FILES store(TSourceKind::DumpFile, path);
        store.ProcessMFTRecords();
        store.CalculateDirSizes(true, false, true, false, false);
        if (store.WasError) state.SkipWithError("scan failed");
        records = store.FFileList.size();
        peakDuring = std::max(peakDuring, CurrentRssKiB());
    }
    state.counters["records_per_second"] = benchmark::Counter(
        static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["stored_records"] = static_cast<double>(records);
    state.counters["rss_bytes_per_record"] = (peakDuring - rssBefore) * 1024.0 / kRecords;
    state.counters["peak_rss_MiB"] = PeakRssKiB() / 1024.0;
}
BENCHMARK(BM_MftPassEndToEnd)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The same table read raw from a volume image: located through the runs of
// $MFT, name-fold table from $UpCase, free clusters from $Bitmap.
void BM_MftImageEndToEnd(benchmark::State& state) {
    const std::u16string path = Wide(ImagePath());
    for (auto _ : state) {
        TNTFS_FILES store(TSourceKind::Volume, path);
        store.ProcessMFTRecords();
        store.CalculateDirSizes(true, false, true, false, false);
        if (store.WasError) state.SkipWithError("scan failed");
    }
    state.counters["records_per_second"] = benchmark::Counter(
        static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MftImageEndToEnd)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// Reading alone: the file in 256-record chunks, as the pass reads it.
void BM_MftReadOnly(benchmark::State& state) {
    const int fd = ::open(DumpPath().c_str(), O_RDONLY);
    std::vector<uint8_t> buffer(256 * 1024);
    for (auto _ : state) {
        off_t offset = 0;
        while (true) {
            const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
            if (n <= 0) break;
            offset += n;
        }
    }
    ::close(fd);
    state.counters["records_per_second"] = benchmark::Counter(
        static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MftReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoding and storing alone, from a table in memory, on one thread.
void BM_MftDecodeOnly(benchmark::State& state) {
    std::ifstream in(DumpPath(), std::ios::binary);
    std::vector<uint8_t> table(kRecords * 1024);
    in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()));
    std::vector<uint8_t> work(table.size());
    for (auto _ : state) {
        state.PauseTiming();
        work = table;                                // the decoder applies fixups in place
        TNTFS_FILES store(TSourceKind::Slow, u"/");  // a bare store to decode into
        store.FVolData = fixtures::MakeVolumeData(kRecords);
        TMFT_DECODED_RECORD scratch;
        THardLinkList links;
        state.ResumeTiming();
        for (uint64_t r = 0; r < kRecords; ++r)
            store.DecodeAndStore(work.data() + r * 1024, r, false, scratch, links);
    }
    state.counters["records_per_second"] = benchmark::Counter(
        static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MftDecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
