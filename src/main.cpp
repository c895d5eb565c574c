// Plenova start-up: an unattended job (outputs, totals, maintenance calls)
// runs without a window; everything else opens the window, unless there is
// no display, in which case the run prints the totals as a job would. The
// window comes from a library of its own, loaded only here, so a job starts
// without the toolkit's drawing libraries.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_line_job.h"
#include "app/run_mode.h"
#include "app/ui_module.h"
#include "engine/name_fold.h"

int main(int argc, char** argv) {
    plenova::InitNameFoldTable();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const plenova::TCommandLine commandLine(plenova::WithoutToolkitArguments(arguments));
    const bool window =
        !plenova::IsCommandLineJob(commandLine) &&
        (plenova::WindowPlatformAvailable(arguments) || !commandLine.Text("screenshot").empty());
    if (!window) return plenova::RunCommandLine(commandLine.Arguments());
    const plenova::TUiModuleEntries* ui = nullptr;
    try {
        ui = &plenova::UiModule();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plenova: %s\n", e.what());
        return plenova::kExitFailure;
    }
    return ui->runWindow(argc, argv, commandLine);
}
