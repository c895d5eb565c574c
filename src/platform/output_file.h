// Where an output (an export, an image, a dump, the settings) goes and how
// it gets there without harming what the name stands for:
// - a regular file, or no file yet: written as a new file beside it and
//   renamed over it only when complete, so a failed or interrupted write
//   leaves the old file (or none); a replaced file keeps its mode, owner
//   (where permitted) and access control list;
// - a symbolic link: followed to its target, which is replaced as above;
//   the link stays a link;
// - standard output ("-", "-.csv" and the like, /dev/stdout, /dev/fd/N), a
//   pipe, a character device or a socket: written in place, never removed
//   or replaced;
// - a folder or a block device: refused.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/temporary_files.h"

namespace plenova {

// "-" or "-" and an extension ("-.csv", "-.json"): standard output, in the
// format the extension names. A file of such a name is written as "./-.csv".
bool IsStandardOutputName(std::string_view name);

// True when name is written in place rather than replaced: standard output,
// a descriptor named by its number, or an existing pipe, character device
// or socket (links followed). Such a name is used as it is: no extension is
// added to it.
bool IsStreamName(const std::string& name);

// The file a chain of symbolic links at path ends in (path itself when it
// is no link or does not exist): the file an output replaces. Throws
// std::system_error for a loop of links.
std::string FinalPathOf(const std::string& path);

class TOutputFile {
  public:
    struct TOptions {
        // The mode of a file that does not exist yet (the umask applies).
        mode_t newFileMode = 0666;
    };

    // Opens the output; throws std::system_error whose text names target.
    explicit TOutputFile(std::string target) : TOutputFile(std::move(target), TOptions{}) {}
    TOutputFile(std::string target, TOptions options);
    ~TOutputFile();  // removes the temporary file unless committed
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // Writes every byte; throws std::system_error naming the target.
    void Write(std::string_view bytes);
    // The descriptor to write to directly (sequentially, no seeking).
    int Fd() const { return FFd; }
    // True for a stream written where it is (standard output, a pipe, a
    // device, a socket): it can take several outputs in turn.
    bool InPlace() const { return FTemporary.empty(); }
    // Completes the output: a replaced file is synced and renamed into
    // place; throws std::system_error naming the target.
    void Commit();
    const std::string& Target() const { return FTarget; }

  private:
    void OpenInPlace(const std::string& path, mode_t type);
    void OpenBeside(const std::string& path, const struct stat* existing, mode_t newFileMode);
    [[noreturn]] void Fail(int error) const;

    std::string FTarget;     // as given, for messages
    std::string FFinal;      // the file the output replaces (links followed)
    std::string FTemporary;  // empty when written in place
    std::unique_ptr<TTemporaryFileMark> FMark;
    int FFd = -1;
};

}  // namespace plenova
