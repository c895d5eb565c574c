// Writes a result file safely: into a new file beside the target, renamed
// over the target only when everything was written. A failed or interrupted
// export leaves the old file (or no file) under the name, never half a file.
#pragma once

#include <string>
#include <string_view>

namespace plenova {

class TResultWriter {
  public:
    // Creates the temporary file; throws std::system_error naming the path.
    explicit TResultWriter(std::string target);
    ~TResultWriter();  // removes the temporary file unless committed
    TResultWriter(const TResultWriter&) = delete;
    TResultWriter& operator=(const TResultWriter&) = delete;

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
    // Writes what is buffered, syncs and renames the file into place.
    void Commit();
    const std::string& Target() const { return FTarget; }

    static constexpr size_t kBufferSize = 1 << 18;

  private:
    void Flush();

    std::string FTarget;
    std::string FTemporary;
    std::string FBuffer;
    int FFd = -1;
};

// Creates the folder of path with all its parents; errors are left for the
// file creation to report.
void CreateParentFolders(const std::string& path);

}  // namespace plenova
