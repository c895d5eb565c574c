// The window library's one exported entry: what the program finds by name
// when it loads the library.
#include "app/ui_module.h"
#include "gui/treemap_image_job.h"
#include "gui/window_run.h"

#ifndef PLENOVA_VERSION
#define PLENOVA_VERSION "0"
#endif

extern "C" __attribute__((visibility("default"))) const plenova::TUiModuleEntries*
plenova_ui_module_entries() {
    static const plenova::TUiModuleEntries entries{PLENOVA_VERSION, &plenova::RunWindow,
                                                   &plenova::SaveRequestedTreemapImage};
    return &entries;
}
