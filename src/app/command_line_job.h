// The unattended run: parse the command line, scan the targets, write the
// outputs it asks for (export, file-type export, treemap image, or an MFT
// dump instead of a scan), print totals, and say how it went in the exit
// status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace plenova {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a source or an output failed
inline constexpr int kExitUsage = 2;    // unknown option, no usable target

struct TJobStreams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// arguments without the program name.
int RunCommandLine(const std::vector<std::string>& arguments, const TJobStreams& streams = {});

}  // namespace plenova
