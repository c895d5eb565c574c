// A result file read back as a source, as CSV and as TSV.
#include "engine/file_name_encoding.h"
#include "engine/ntfs_files.h"
#include "fuzz_util.h"

using namespace plenova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitOnce();
    for (const char* extension : {".csv", ".tsv"}) {
        const std::string path = fuzz::ScratchFile(extension);
        fuzz::WriteFile(path, data, size);
        TNTFS_FILES store(TSourceKind::Slow, BytesToUtf16(path));
        store.ProcessMFTRecords();
        store.CalculateDirSizes(true, store.WasCSVFile, store.CSVHasFilesFlag, false, false);
    }
    return 0;
}
