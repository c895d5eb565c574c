// A JSON export of ncdu or gdu read as a source, plain and through zlib's
// reader (any input starting with the gzip magic goes there).
#include "engine/file_name_encoding.h"
#include "engine/ntfs_files.h"
#include "fuzz_util.h"

using namespace plenova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitOnce();
    const std::string path = fuzz::ScratchFile(".json");
    fuzz::WriteFile(path, data, size);
    TNTFS_FILES store(TSourceKind::Slow, BytesToUtf16(path));
    store.ProcessMFTRecords();
    if (!store.WasError) store.CalculateDirSizes(true, false, true, false, false);
    return 0;
}
