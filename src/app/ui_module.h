// The window and everything that draws live in a library of their own,
// loaded only by a run that opens the window or writes a treemap image: a
// job that prints totals or writes an export starts without the toolkit's
// drawing, widget and desktop-bus libraries.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/treemap_image_request.h"

namespace plenova {

// What the window library offers; it belongs to the same build as the
// program (the version says so).
struct TUiModuleEntries {
    const char* version;
    // The window until it closes; argc/argv are the process's.
    int (*runWindow)(int& argc, char** argv, const TCommandLine& commandLine);
    // Draws and writes the image; returns the file written. Throws what
    // SaveTreemapImage throws.
    std::u16string (*saveTreemapImage)(const TTreemapImageRequest& request);
};

// The name of the function the library exports its entries by.
inline constexpr const char* kUiModuleEntryName = "plenova_ui_module_entries";
using TUiModuleEntryFunction = const TUiModuleEntries* (*)();

// The window library's file name, and where the program looks for it: its
// own folder first (a build tree), then the library folder it installs to;
// nowhere when the program's own path is not known.
inline constexpr const char* kUiModuleFileName = "plenova-ui.so";
std::vector<std::string> UiModuleCandidates(const std::string& executable);

// Loads the library once and returns its entries. Throws std::runtime_error
// saying which file could not be loaded, and why, or that it belongs to
// another build.
const TUiModuleEntries& UiModule();

}  // namespace plenova
