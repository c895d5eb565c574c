/*
 * Creates the folders an output needs and spreads parts over one or more writers. WriteParts drops
 * its writer after committing a regular file, so the next part opens a new name, and keeps it for
 * a stream, so that later parts follow in the same one.
 */
#include "resultfile/result_writer.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/file_name_encoding.h"
#include "resultfile/export_file_name.h"

namespace plenova {

void CreateParentFolders(const std::string& path) {
    if (IsStandardOutputName(path)) return;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(parent, ignored);
}

std::vector<std::u16string> WriteParts(const std::u16string& name, size_t parts,
                                       const std::function<void(TResultWriter&, size_t)>& part) {
    std::vector<std::u16string> written;
    std::optional<TResultWriter> writer;
    for (size_t i = 0; i < parts; ++i) {
        if (!writer) {
            // Three parts into regular files go to name, NumberedFileName(name, 1) and
            // NumberedFileName(name, 2).
            const std::u16string file = i == 0 ? name : NumberedFileName(name, static_cast<int>(i));
            const std::string path = Utf16ToBytes(file);
            CreateParentFolders(path);
            writer.emplace(path);
            written.push_back(file);
        }
        part(*writer, i);
        if (!writer->InPlace()) {
            writer->Commit();
            writer.reset();
        }
    }
    // Reached with an open writer when name is a stream, which is committed once, after its last
    // part.
    if (writer) writer->Commit();
    return written;
}

}  // namespace plenova
