// Whether a run is an unattended job or opens the window: decided before
// any toolkit library is loaded, so a job never loads one it does not need.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"

namespace plenova {

// The command line asks for an unattended job (an output option, the
// totals, or a maintenance call), which never opens the window.
bool IsCommandLineJob(const TCommandLine& commandLine);

// A window can be shown: a display (X11 or Wayland), or a platform named
// with QT_QPA_PLATFORM or -platform (offscreen for tests and screenshots).
bool WindowPlatformAvailable(const std::vector<std::string>& arguments);

// Splits Qt's own arguments (-platform NAME, -display NAME, ...) from ours.
std::vector<std::string> WithoutToolkitArguments(const std::vector<std::string>& arguments);

}  // namespace plenova
