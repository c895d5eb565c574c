// Saving a volume's master file table to a dump file: the copy itself lives
// in TNTFS_FILES::SaveFileToStream; this is the user action around it, as
// both the command line and the window run it.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

#include "engine/ntfs_files.h"
#include "engine/progress_throttle.h"

namespace plenova {

// "%d" becomes the start date (yyyymmdd), "%t" the start time (HHnnss), both
// ignoring case; a name without extension gets ".mft".
std::string ExpandDumpFileName(const std::string& value, const std::tm& start);

struct TDumpRequest {
    std::string source;  // device, image or mount point of an NTFS volume
    std::string target;  // the dump file to write
    bool fromCommandLine = false;
    // Asked when the target exists and the request is not from the command
    // line; false declines the overwrite.
    std::function<bool()> confirmOverwrite;
    TNFTS_OnProgress onProgress;  // (index, percent, bytes done, bytes in total)
};

struct TDumpResult {
    bool written = false;
    std::string status;       // the status-line text
    std::string warning;      // a warning to show, empty for none
    std::string error;        // an error to show, empty for none
    std::string information;  // the completion message (not for command-line runs)
};

// Checks the volume, writes the dump into a temporary file beside the target
// and renames it into place when complete: a failed dump never leaves a
// truncated file under the chosen name, nor replaces an existing one.
TDumpResult DumpMFTFile(const TDumpRequest& request);

// "Dumping file 42% (1,234.5/2,939.0 MB)" with the given separators.
std::string DumpProgressText(int percent, uint64_t done, uint64_t total,
                             char thousandsSeparator = ',', char decimalSeparator = '.');

// The dump's progress display uses the common throttle.
using TDumpProgressThrottle = TProgressThrottle;

}  // namespace plenova
