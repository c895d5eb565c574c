// Bytes of a scan file as its writer meant them: a plain file is read as it
// is, a gzip-compressed one (as "ncdu -o- | gzip" makes it) through zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plenova {

class TScanFileInput {
  public:
    // Opens path; throws std::system_error naming it when it cannot be read.
    explicit TScanFileInput(const std::string& path);
    ~TScanFileInput();
    TScanFileInput(const TScanFileInput&) = delete;
    TScanFileInput& operator=(const TScanFileInput&) = delete;

    // Up to max bytes into into; 0 at the end. Throws std::runtime_error when
    // the file cannot be read or its compressed data is damaged or cut off.
    size_t Read(char* into, size_t max);

    bool Compressed() const { return FGzip != nullptr; }
    // Bytes of the file read so far (compressed bytes for a gzip file) and
    // the file's size, for progress.
    uint64_t FileOffset() const;
    uint64_t FileSize() const { return FFileSize; }

  private:
    std::string FPath;
    int FFd = -1;
    void* FGzip = nullptr;  // gzFile
    uint64_t FFileSize = 0;
    uint64_t FPlainOffset = 0;
};

}  // namespace plenova
