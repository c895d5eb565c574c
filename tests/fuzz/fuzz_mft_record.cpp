// One raw FILE record (its update sequence applied as the decoder expects)
// between a valid $MFT record and root, scanned as a dump.
#include <cstring>
#include <vector>

#include "engine/file_name_encoding.h"
#include "engine/ntfs_files.h"
#include "fixtures/mft_record_builder.h"
#include "fuzz_util.h"

using namespace plenova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) try {
    fuzz::InitOnce();
    constexpr uint32_t kRecord = 1024;
    constexpr uint64_t kRecords = 40;
    std::vector<uint8_t> table(kRecord * kRecords, 0);
    const auto mft = fixtures::MftRecordBuilder(kRecord)
                         .FileName(5, u"$MFT")
                         .NonResidentData(kRecord * kRecords, {{16, 10}})
                         .Build();
    const auto root = fixtures::MftRecordBuilder(kRecord).Flags(3).FileName(5, u".").Build();
    std::memcpy(table.data(), mft.data(), kRecord);
    std::memcpy(table.data() + 5 * kRecord, root.data(), kRecord);
    // The input fills records 30 onwards: one or several records.
    std::memcpy(table.data() + 30 * kRecord, data,
                std::min<size_t>(size, kRecord * (kRecords - 30)));
    const std::string path = fuzz::ScratchFile(".mft");
    fixtures::WriteDumpFile(path, table, fixtures::DumpTrailer::VolData2,
                            fixtures::MakeVolumeData(kRecords));
    TNTFS_FILES store(TSourceKind::DumpFile, BytesToUtf16(path));
    store.ProcessMFTRecords();
    store.CalculateDirSizes(true, false, true, false, false);
    return 0;
} catch (const std::runtime_error&) {
    return 0;  // a dump or volume refused at opening, as documented
}
