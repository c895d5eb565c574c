// Writes a result file through a buffer into a TOutputFile: a regular file
// is replaced only when everything was written (a failed or interrupted
// export leaves the old file, or none, never half a file); standard output,
// pipes and devices are written in place.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_file.h"

namespace plenova {

class TResultWriter {
  public:
    // Opens the output; throws std::system_error naming the path.
    explicit TResultWriter(std::string target, TOutputFile::TOptions options = {})
        : FFile(std::move(target), options) {
        FBuffer.reserve(kBufferSize + (1 << 16));
    }

    // Text goes through a buffer of kBufferSize bytes.
    void Write(std::string_view bytes) {
        FBuffer.append(bytes);
        if (FBuffer.size() >= kBufferSize) Flush();
    }
    // The buffer rows are built in directly.
    std::string& Buffer() { return FBuffer; }
    void FlushIfFull() {
        if (FBuffer.size() >= kBufferSize) Flush();
    }
    // Writes what is buffered and completes the output.
    void Commit() {
        Flush();
        FFile.Commit();
    }
    // A stream (standard output, a pipe, a device) that can take several
    // results in turn.
    bool InPlace() const { return FFile.InPlace(); }
    const std::string& Target() const { return FFile.Target(); }

    static constexpr size_t kBufferSize = 1 << 18;

  private:
    void Flush() {
        FFile.Write(FBuffer);
        FBuffer.clear();
    }

    TOutputFile FFile;
    std::string FBuffer;
};

// Creates the folder of path with all its parents; errors are left for the
// file creation to report. Standard output has no folder.
void CreateParentFolders(const std::string& path);

// Writes parts (one per source) as files: the first under name, the n-th
// further one under NumberedFileName(name, n) — unless name is a stream
// (standard output, a pipe, a device), which takes every part in turn.
// Returns the names written.
std::vector<std::u16string> WriteParts(const std::u16string& name, size_t parts,
                                       const std::function<void(TResultWriter&, size_t)>& part);

}  // namespace plenova
