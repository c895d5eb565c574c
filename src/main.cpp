// Plenova start-up. Until the window exists every run is a command-line
// job: scan the targets, write the outputs asked for, print totals.
#include <string>
#include <vector>

#include "app/command_line_job.h"
#include "engine/name_fold.h"

int main(int argc, char** argv) {
    plenova::InitNameFoldTable();
    return plenova::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
