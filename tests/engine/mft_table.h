// A hand-built master file table written as a dump file, for the cases a
// real volume cannot show.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/ntfs_files.h"
#include "fixtures/mft_record_builder.h"

namespace plenova::testing {

// NTFS keeps the root folder in record 5. Tests pass this number to FileName as the parent of
// top-level entries.
inline constexpr uint64_t kRoot = 5;
// A file time: 2020-01-02 03:04:05 UTC.
inline constexpr uint64_t kSomeFileTime = 132224078450000000ull;

// Records are kept as finished bytes by number. Bytes lays them out as one table, Write adds the
// trailer and saves it, and Scan reads the file back into a store.
class MftTable {
  public:
    // The record size must match that of the builders given to Set, because Bytes places record n
    // at n * recordSize.
    explicit MftTable(uint32_t recordSize = 1024) : FRecordSize(recordSize) {
        // $MFT and the root, as on every volume.
        Set(0, fixtures::MftRecordBuilder(recordSize)
                   .StandardInformation(kSomeFileTime, kSomeFileTime, kSomeFileTime, 6)
                   .FileName(kRoot, u"$MFT")
                   .NonResidentData(64 * 1024, {{16, 4}}));
        // The root names itself as its parent, so record 5 refers to record 5.
        Set(kRoot, fixtures::MftRecordBuilder(recordSize)
                       .Flags(3)
                       .StandardInformation(kSomeFileTime, kSomeFileTime, kSomeFileTime, 6)
                       .FileName(kRoot, u"."));
    }

    // Setting a number again replaces the record, including the two from the constructor.
    void Set(uint64_t recno, const fixtures::MftRecordBuilder& builder) {
        FRecords[recno] = builder.Build();
    }
    // The bytes are stored as they are and must fit one record, since Bytes copies them whole.
    void SetRaw(uint64_t recno, std::vector<uint8_t> bytes) { FRecords[recno] = std::move(bytes); }

    std::vector<uint8_t> Bytes(uint64_t minRecords = 0) const {
        // The constructor guarantees a last entry. With 24 as the highest number the table has 25
        // records, and a larger minRecords pads it with zeroed ones.
        uint64_t count = std::max<uint64_t>(minRecords, FRecords.rbegin()->first + 1);
        std::vector<uint8_t> table(count * FRecordSize, 0);
        for (const auto& [recno, bytes] : FRecords)
            std::copy(bytes.begin(), bytes.end(), table.begin() + recno * FRecordSize);
        return table;
    }

    // Writes the dump into a temporary file and returns its path.
    std::string Write(fixtures::DumpTrailer trailer, char letter = 'E', uint32_t cluster = 4096,
                      std::string extra = {}) const {
        const std::vector<uint8_t> table = Bytes();
        // Counted before the extra bytes are appended, so the volume data describes whole records
        // only.
        const auto records = table.size() / FRecordSize;
        const std::string path =
            (std::filesystem::temp_directory_path() / ("plenova-mft-" + std::to_string(::getpid()) +
                                                       "-" + std::to_string(++counter_) + ".mft"))
                .string();
        std::vector<uint8_t> bytes = table;
        bytes.insert(bytes.end(), extra.begin(), extra.end());
        fixtures::WriteDumpFile(path, bytes, trailer,
                                fixtures::MakeVolumeData(records, cluster, FRecordSize), letter);
        return path;
    }

    // Scans the dump and deletes the file.
    static std::unique_ptr<TNTFS_FILES> Scan(const std::string& path) {
        auto store = std::make_unique<TNTFS_FILES>(TSourceKind::DumpFile,
                                                   std::u16string(path.begin(), path.end()));
        store->ProcessMFTRecords();
        // From here on the store can be examined only through what it loaded.
        std::filesystem::remove(path);
        return store;
    }

    // Uses Write's default letter and cluster size; a test that needs others calls Write and
    // passes the path to the static Scan.
    std::unique_ptr<TNTFS_FILES> Scan(
        fixtures::DumpTrailer trailer = fixtures::DumpTrailer::VolData2) const {
        return Scan(Write(trailer));
    }

  private:
    uint32_t FRecordSize;
    std::map<uint64_t, std::vector<uint8_t>> FRecords;
    static inline int counter_ = 0;
};

// The stored records by path, for assertions.
inline std::map<std::u16string, const TMFT_RECORD*> ByPath(const TNTFS_FILES& store) {
    // The pointers belong to the store, which must outlive the map. When two records share a path,
    // emplace keeps the one listed first.
    std::map<std::u16string, const TMFT_RECORD*> out;
    for (const TMFT_RECORD* r : store.FFileList)
        if (r) out.emplace(store.GetRecordPath(r), r);
    return out;
}

}  // namespace plenova::testing
