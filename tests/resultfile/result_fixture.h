// Temporary folders, files and imports for the result-file tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/file_name_encoding.h"
#include "engine/name_sort.h"
#include "engine/ntfs_files.h"

namespace plenova::testing {

// Gives a test its own uniquely named folder, which its destructor removes with everything inside,
// so files last no longer than the object. The free functions move whole files as raw bytes, and
// the import helper turns a result file into a store that is ready to check or export again.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plenova-result-XXXXXX").string();
        // mkdtemp writes the generated name over the X's, so it needs the string's own writable
        // buffer.
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A result file read back as a source, totalled and numbered as after a scan.
inline std::unique_ptr<TNTFS_FILES> ImportFile(const std::string& path) {
    auto store = std::make_unique<TNTFS_FILES>(TSourceKind::Slow, BytesToUtf16(path));
    store->ProcessMFTRecords();
    store->CalculateDirSizes(true, store->WasCSVFile, store->CSVHasFilesFlag, false, false);
    int32_t index = 1;
    // A failed import can leave no root; numbering is then skipped and the store still returned,
    // so callers test WasError first.
    if (store->MFTRoot) SetNameSortIndex(store->MFTRoot, index);
    return store;
}

}  // namespace plenova::testing
