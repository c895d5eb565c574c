// What the main window keeps in the configuration between runs, and the
// order in which it is restored at start and saved at close. The window
// fills and applies a TWindowState; these functions own the keys.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/configuration.h"

namespace plenova {

struct TColumnState {
    int width = -1;     // -1: the design width
    int position = -1;  // -1: the design position
    int visible = -1;   // 1 shown, 0 hidden, -1: as designed
};

// The main window's stored properties: each control property under its
// path with "_" for "." (actAutoScan.Checked → actAutoScan_Checked).
struct TStoredProperties {
    TSizeUnit displayUnit = TSizeUnit::Dynamic;  // actDisplay..._Checked, exactly one TRUE
    bool runAsAdmin = false;                     // actRunAsAdmin_Checked
    bool dontShowWarning = false;                // cbDontShowWarning_Checked
    bool checkForUpdates = true;                 // actCheckForUpdates_Checked
    int treemapHeight = 223;                     // panTreemap_Height
    int extWidth = 488;                          // panExt_Width
    // The treemap's share of the tree page's height and the file types'
    // share of its width, in thousandths: what the user drags is kept as a
    // share, so a larger window shows a larger treemap.
    int treemapShare = 400;            // panTreemap_Share
    int extShare = 380;                // panExt_Share
    bool showAllocatedSize = true;     // actShowAllocatedSize_Checked
    bool autoScan = true;              // actAutoScan_Checked
    bool showFreeSpace = false;        // actShowFreeSpace_Checked
    bool showFolders = false;          // cbShowFolders_Checked
    bool showTreemapFilenames = true;  // actShowTreemapFilenames_Checked
    std::string exportInitialDir;      // sdExportCSV_InitialDir
};

struct TWindowState {
    TStoredProperties stored;
    // The window's placement as the toolkit saves it (key "Geometry",
    // hexadecimal); empty when none was saved.
    std::string geometry;
    std::string filterInclude, filterExclude;  // edFilterInclude_Text, edFilterExclude_Text
    std::array<TColumnState, 15> treeColumns;  // "col" + i
    std::array<TColumnState, 12> fileColumns;  // "filescol_v2" + i
    std::array<TColumnState, 8> typeColumns;   // "extcol" + i
    bool typesByCategory = false;              // filetypesbycategory
    int maxfiles = 1000;
    int dupmethod = 2;
    int pageindex = 0;
    std::string language;
    bool showtreemap = true;
    bool showfiletypes = true;
    bool filterscanresults = false;
    bool matchPathFilter = true;  // rbMatchPathFilter_Checked
    bool matchPath = true;        // rbMatchPath_Checked
    int showhorizontallines = 0;
    int altrowcolors = 0;
    int decimalplaces = 1;
    bool enabledragdrop = true;
    bool enabledoubleclickopen = true;
    int fontheight = 12;                       // fontheight4
    int rowheight = 0;                         // rowheight4, written only
    std::optional<int> formWidth, formHeight;  // at 96 dots per inch
    std::optional<int> treeSortColumn, filesSortColumn, typesSortColumn;
    std::array<uint32_t, 12> colours{};  // "color" + 0..11
    bool windowsContextMenu = true;
    std::vector<std::string> searchHistory, includeHistory, excludeHistory;
};

// Reads the stored properties and the placement, then the window's keys in
// the restore order, applying what the command
// line gives (filter texts switch "Filter Scan Results" on; filterfullpath
// replaces both match choices), then writes back the keys the restore
// settles (enabledragdrop, enabledoubleclickopen, fontheight4, rowheight4,
// ShowMaxModifiedDate, MonitorFileSystemForChanges, showhorizontallines,
// altrowcolors, decimalplaces, gradientenabled) and deletes "fontsize".
TWindowState RestoreWindowState(TConfiguration& config, const TCommandLine& commandLine);

// Writes the window's keys in the save order; a sort column the list does
// not keep deletes its key; the history section is rewritten whole.
void SaveWindowState(TConfiguration& config, const TWindowState& state);

}  // namespace plenova
