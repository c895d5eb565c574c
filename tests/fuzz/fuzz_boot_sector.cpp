// The boot-sector parser, and the volume open that follows it on an image.
#include <cstring>

#include "engine/file_name_encoding.h"
#include "engine/mft/boot_sector.h"
#include "engine/ntfs_files.h"
#include "fuzz_util.h"

using namespace plenova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) try {
    fuzz::InitOnce();
    uint8_t sector[kBootSectorSize] = {};
    std::memcpy(sector, data, std::min(size, kBootSectorSize));
    TNTFS_VOLUME_DATA_BUFFER volume{};
    if (!ParseNtfsBootSector(sector, volume).empty()) return 0;
    // A valid sector: open the input as an image (what follows the sector is
    // the volume).
    const std::string path = fuzz::ScratchFile(".img");
    fuzz::WriteFile(path, data, size);
    TNTFS_FILES store(TSourceKind::Volume, BytesToUtf16(path));
    if (!store.WasError) store.ProcessMFTRecords();
    return 0;
} catch (const std::runtime_error&) {
    return 0;  // a dump or volume refused at opening, as documented
}
