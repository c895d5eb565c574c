// The relaunch with access to devices, started so that the process that
// asks for it learns whether the new window came up: pkexec keeps standard
// output, and the relaunched window writes one line there once it is shown
// (PLENOVA_ANNOUNCE_WINDOW set). The asking window closes only then; a
// declined or failed password prompt ends the output without that line, and
// the asking window stays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plenova {

inline constexpr std::string_view kWindowUpLine = "plenova: window up\n";
inline constexpr char kAnnounceVariable[] = "PLENOVA_ANNOUNCE_WINDOW";

// Starts command detached (it outlives this process) with its standard
// output on a pipe; returns the pipe's reading end, or -1 with the reason.
int StartWithOutputPipe(const std::vector<std::string>& command, std::string& failure);

// Whether output read so far holds the window's line.
bool SaysWindowUp(std::string_view output);

// Reads the pipe until the window's line or its end (before any window of
// this process exists); closes it. True when the new window came up.
bool WaitForWindowUp(int fd);

// In the relaunched window, once it is shown: the line, then standard output
// goes to /dev/null (the asking process stops reading).
void AnnounceWindowUp();

}  // namespace plenova
