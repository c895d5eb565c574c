// A whole dump file (records and trailer) as the input.
#include "engine/file_name_encoding.h"
#include "engine/ntfs_files.h"
#include "fuzz_util.h"

using namespace plenova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) try {
    fuzz::InitOnce();
    const std::string path = fuzz::ScratchFile(".mft");
    fuzz::WriteFile(path, data, size);
    TNTFS_FILES store(TSourceKind::DumpFile, BytesToUtf16(path));
    store.ProcessMFTRecords();
    store.CalculateDirSizes(true, false, true, false, false);
    return 0;
} catch (const std::runtime_error&) {
    return 0;  // a dump or volume refused at opening, as documented
}
