// The interactive run: the toolkit, the theme and the window.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"

namespace plenova {

// The interactive run: the window until it closes. argc/argv are the
// process's, for the toolkit.
int RunWindow(int& argc, char** argv, const TCommandLine& commandLine);

}  // namespace plenova
