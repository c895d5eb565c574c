// Plenova start-up: an unattended job (outputs, totals, maintenance calls)
// runs without a window; everything else opens the window, unless there is
// no display, in which case the run prints the totals as a job would.
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_line_job.h"
#include "engine/name_fold.h"
#include "gui/window_run.h"

int main(int argc, char** argv) {
    plenova::InitNameFoldTable();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const plenova::TCommandLine commandLine(plenova::WithoutToolkitArguments(arguments));
    const bool window =
        !plenova::IsCommandLineJob(commandLine) &&
        (plenova::WindowPlatformAvailable(arguments) || !commandLine.Text("screenshot").empty());
    if (!window) return plenova::RunCommandLine(commandLine.Arguments());
    return plenova::RunWindow(argc, argv, commandLine);
}
