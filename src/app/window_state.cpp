/*
 * Carries the window's settings from the ini section into one struct at start and back again when
 * they are saved. RestoreWindowState reads the stored values, lets certain command line options
 * override them, and writes part of the outcome back straight away. SaveWindowState writes the
 * struct it is given, but leaves out values that are unset or out of range. The helpers above them
 * come in read and write pairs that must agree on keys and on what stands for "not set".
 */
#include "app/window_state.h"

#include <algorithm>

#include "app/filter_settings.h"

namespace plenova {

namespace {

// Reads three keys per column, made of prefix, index and suffix: prefix "col" and index 0 give
// "col0width", "col0pos" and "col0visible". A missing key gives -1, which WriteColumns takes as
// not set; visible is a number rather than a bool for that reason.
template <size_t N>
void ReadColumns(const TIniFile& ini, const std::string& prefix,
                 std::array<TColumnState, N>& columns) {
    for (size_t i = 0; i < N; ++i) {
        columns[i].width = ini.ReadInteger(kMainSection, prefix + std::to_string(i) + "width", -1);
        columns[i].position = ini.ReadInteger(kMainSection, prefix + std::to_string(i) + "pos", -1);
        columns[i].visible =
            ini.ReadInteger(kMainSection, prefix + std::to_string(i) + "visible", -1);
    }
}

// Skips negative values instead of deleting their keys, so a column whose width is -1 keeps the
// width stored earlier.
template <size_t N>
void WriteColumns(TIniFile& ini, const std::string& prefix,
                  const std::array<TColumnState, N>& columns) {
    for (size_t i = 0; i < N; ++i) {
        if (columns[i].width >= 0)
            ini.WriteInteger(kMainSection, prefix + std::to_string(i) + "width", columns[i].width);
        if (columns[i].position >= 0)
            ini.WriteInteger(kMainSection, prefix + std::to_string(i) + "pos", columns[i].position);
        if (columns[i].visible >= 0)
            ini.WriteInteger(kMainSection, prefix + std::to_string(i) + "visible",
                             columns[i].visible);
    }
}

// Stores the sort column only if it is one of the two the list accepts, a or b. Otherwise the key
// is deleted, because leaving it would bring an earlier choice back at the next start. With 2 and
// 8, column 8 is stored, while column 5 or no column removes the key.
void WriteSortColumn(TIniFile& ini, const char* key, std::optional<int> column, int a, int b) {
    if (column && (*column == a || *column == b))
        ini.Write(kMainSection, key, std::to_string(*column));
    else
        ini.DeleteKey(kMainSection, key);
}

struct TUnitKey {
    const char* key;
    TSizeUnit unit;
};
// The unit is stored as one on/off key per choice, not as a single value. A unit missing from this
// table would be saved with all the keys off.
constexpr TUnitKey kUnitKeys[] = {{"actDisplayDynamic_Checked", TSizeUnit::Dynamic},
                                  {"actDisplayBytes_Checked", TSizeUnit::Bytes},
                                  {"actDisplayKB_Checked", TSizeUnit::KB},
                                  {"actDisplayMB_Checked", TSizeUnit::MB},
                                  {"actDisplayGB_Checked", TSizeUnit::GB},
                                  {"actDisplayTB_Checked", TSizeUnit::TB}};

TStoredProperties ReadStoredProperties(const TConfiguration& config) {
    const TIniFile& ini = config.Ini();
    TStoredProperties p;
    p.displayUnit = config.DisplayUnit();
    p.runAsAdmin = config.RunAsAdmin();
    p.dontShowWarning = ini.ReadBool(kMainSection, "cbDontShowWarning_Checked", false);
    p.checkForUpdates = ini.ReadBool(kMainSection, "actCheckForUpdates_Checked", true);
    p.treemapHeight = ini.ReadInteger(kMainSection, "panTreemap_Height", 223);
    p.extWidth = ini.ReadInteger(kMainSection, "panExt_Width", 488);
    // Both shares are brought into 50 to 900 on reading, so a stored 20 becomes 50 and 1000
    // becomes 900. WriteStoredProperties stores them as they are and relies on this.
    p.treemapShare = std::clamp(ini.ReadInteger(kMainSection, "panTreemap_Share", 400), 50, 900);
    p.extShare = std::clamp(ini.ReadInteger(kMainSection, "panExt_Share", 380), 50, 900);
    p.showAllocatedSize = config.ShowAllocatedSize();
    p.autoScan = ini.ReadBool(kMainSection, "actAutoScan_Checked", true);
    p.showFreeSpace = config.ShowFreeSpace();
    p.showFolders = ini.ReadBool(kMainSection, "cbShowFolders_Checked", false);
    p.showTreemapFilenames = config.ShowTreemapFilenames();
    p.exportInitialDir = ini.ReadString(kMainSection, "sdExportCSV_InitialDir");
    return p;
}

void WriteStoredProperties(TIniFile& ini, const TStoredProperties& p) {
    // Writes the keys of the other units too, so that the one chosen before is switched off and
    // two are not left on together.
    for (const TUnitKey& u : kUnitKeys)
        ini.WriteBool(kMainSection, u.key, p.displayUnit == u.unit);
    ini.WriteBool(kMainSection, "actRunAsAdmin_Checked", p.runAsAdmin);
    ini.WriteBool(kMainSection, "cbDontShowWarning_Checked", p.dontShowWarning);
    ini.WriteBool(kMainSection, "actCheckForUpdates_Checked", p.checkForUpdates);
    ini.WriteInteger(kMainSection, "panTreemap_Height", p.treemapHeight);
    ini.WriteInteger(kMainSection, "panExt_Width", p.extWidth);
    ini.WriteInteger(kMainSection, "panTreemap_Share", p.treemapShare);
    ini.WriteInteger(kMainSection, "panExt_Share", p.extShare);
    ini.WriteBool(kMainSection, "actShowAllocatedSize_Checked", p.showAllocatedSize);
    ini.WriteBool(kMainSection, "actAutoScan_Checked", p.autoScan);
    ini.WriteBool(kMainSection, "actShowFreeSpace_Checked", p.showFreeSpace);
    ini.WriteBool(kMainSection, "cbShowFolders_Checked", p.showFolders);
    ini.WriteBool(kMainSection, "actShowTreemapFilenames_Checked", p.showTreemapFilenames);
    ini.Write(kMainSection, "sdExportCSV_InitialDir", p.exportInitialDir);
}

}  // namespace

// Takes the configuration as writable because it also stores values. The order matters: stored
// values come first, then the command line's, then the write-back.
TWindowState RestoreWindowState(TConfiguration& config, const TCommandLine& cl) {
    TIniFile& ini = config.Ini();
    TWindowState s;
    s.stored = ReadStoredProperties(config);
    s.geometry = ini.ReadString(kMainSection, "Geometry");
    // The filter texts are stored in encoded form; this must stay the counterpart of
    // EncodeStoredText in SaveWindowState.
    s.filterInclude = DecodeStoredText(ini.ReadString(kMainSection, "edFilterInclude_Text"));
    s.filterExclude = DecodeStoredText(ini.ReadString(kMainSection, "edFilterExclude_Text"));
    ReadColumns(ini, "col", s.treeColumns);
    // The index follows the prefix directly, so the first column's width is under
    // "filescol_v20width".
    ReadColumns(ini, "filescol_v2", s.fileColumns);
    ReadColumns(ini, "extcol", s.typeColumns);
    s.maxfiles = config.MaxFiles();
    s.dupmethod = config.DupMethod();
    const int page = ini.ReadInteger(kMainSection, "pageindex", 0);
    // Pages run from 0 to 2; a stored 5 or -1 opens page 0.
    s.pageindex = page >= 0 && page <= 2 ? page : 0;
    s.language = ini.ReadString(kMainSection, "Language");
    s.showtreemap = ini.ReadBool(kMainSection, "showtreemap", true);
    s.showfiletypes = ini.ReadBool(kMainSection, "showfiletypes", true);
    s.typesByCategory = ini.ReadBool(kMainSection, "filetypesbycategory", false);
    s.filterscanresults = ini.ReadBool(kMainSection, "filterscanresults", false);
    // Either option alone replaces both stored texts, so a stored exclude filter is not mixed with
    // an include filter from the command line. Filtering is switched on as well, whatever was
    // stored.
    if (cl.Given("filter") || cl.Given("filterexclude")) {
        s.filterscanresults = true;
        s.filterInclude = CommandLineFilterText(cl.Text("filter"));
        s.filterExclude = CommandLineFilterText(cl.Text("filterexclude"));
    }
    s.matchPathFilter = ini.ReadBool(kMainSection, "rbMatchPathFilter_Checked", true);
    s.matchPath = ini.ReadBool(kMainSection, "rbMatchPath_Checked", true);
    // One option decides both path settings, and can turn them off as well as on.
    if (cl.Given("filterfullpath")) s.matchPathFilter = s.matchPath = cl.Flag("filterfullpath");
    s.showhorizontallines = ini.ReadInteger(kMainSection, "showhorizontallines", 0);
    s.altrowcolors = ini.ReadInteger(kMainSection, "altrowcolors", 0);
    s.decimalplaces = config.DecimalPlaces();
    s.enabledragdrop = ini.ReadInteger(kMainSection, "enabledragdrop", 1) == 1;
    s.enabledoubleclickopen = ini.ReadInteger(kMainSection, "enabledoubleclickopen", 1) == 1;
    s.fontheight = ini.ReadInteger(kMainSection, "fontheight4", 12);
    s.rowheight = ini.ReadInteger(kMainSection, "rowheight4", 0);
    // What the restore settles is written back at once.
    ini.WriteInteger(kMainSection, "enabledragdrop", s.enabledragdrop ? 1 : 0);
    // Stores the value as it was understood: a 5 found under this key was read as off and is now
    // replaced by 0.
    ini.WriteInteger(kMainSection, "enabledoubleclickopen", s.enabledoubleclickopen ? 1 : 0);
    ini.WriteInteger(kMainSection, "fontheight4", s.fontheight);
    ini.WriteInteger(kMainSection, "rowheight4", s.rowheight);
    // The getter's result is stored, so a setting that had no key gets one with the value in use.
    ini.WriteInteger(kMainSection, "ShowMaxModifiedDate", config.ShowMaxModifiedDate() ? 1 : 0);
    ini.WriteInteger(kMainSection, "MonitorFileSystemForChanges",
                     config.MonitorFileSystemForChanges() ? 1 : 0);
    ini.WriteInteger(kMainSection, "showhorizontallines", s.showhorizontallines);
    ini.WriteInteger(kMainSection, "altrowcolors", s.altrowcolors);
    ini.WriteInteger(kMainSection, "decimalplaces", s.decimalplaces);
    ini.WriteInteger(kMainSection, "gradientenabled", config.GradientEnabled() ? 1 : 0);
    ini.DeleteKey(kMainSection, "fontsize");
    // Without the key the width stays unset, and SaveWindowState then writes none; the height
    // works the same way.
    if (const auto w = ini.Read(kMainSection, "FormWidth")) s.formWidth = ParseInteger(*w);
    if (const auto h = ini.Read(kMainSection, "FormHeight")) s.formHeight = ParseInteger(*h);
    // A saved sort column applies only when the command line sets none.
    if (!cl.Given("sortby")) {
        s.treeSortColumn = config.TreeSortColumn();
        s.filesSortColumn = config.FilesSortColumn();
    }
    // The file type list has an option of its own, so "sortby" does not hold back its saved
    // column. A column left unset here is deleted from the ini section on saving unless it is set
    // in between.
    if (!cl.Given("sortbyfiletypes")) s.typesSortColumn = config.ExtSortColumn();
    TTreemapColours colours;
    config.LoadTreemapColours(colours);
    // Copies the first twelve palette entries; the struct's array must have room for them.
    std::copy(colours.tm_pallete.begin(), colours.tm_pallete.begin() + 12, s.colours.begin());
    s.windowsContextMenu = config.WindowsContextMenu();
    s.searchHistory = config.History(THistory::Search);
    s.includeHistory = config.History(THistory::FilterInclude);
    s.excludeHistory = config.History(THistory::FilterExclude);
    return s;
}

// Stores the struct as it stands, so filter texts that came from the command line become the
// stored ones unless they are replaced before this call.
void SaveWindowState(TConfiguration& config, const TWindowState& s) {
    TIniFile& ini = config.Ini();
    WriteStoredProperties(ini, s.stored);
    // An empty geometry leaves the stored one in place.
    if (!s.geometry.empty()) ini.Write(kMainSection, "Geometry", s.geometry);
    ini.Write(kMainSection, "edFilterInclude_Text", EncodeStoredText(s.filterInclude));
    ini.Write(kMainSection, "edFilterExclude_Text", EncodeStoredText(s.filterExclude));
    WriteColumns(ini, "col", s.treeColumns);
    WriteColumns(ini, "filescol_v2", s.fileColumns);
    WriteColumns(ini, "extcol", s.typeColumns);
    ini.WriteInteger(kMainSection, "maxfiles", s.maxfiles);
    ini.WriteInteger(kMainSection, "dupmethod", s.dupmethod);
    // A page outside the range is not written, which keeps the last good one.
    if (s.pageindex >= 0 && s.pageindex <= 2)
        ini.WriteInteger(kMainSection, "pageindex", s.pageindex);
    ini.Write(kMainSection, "language", s.language);
    ini.WriteBool(kMainSection, "showtreemap", s.showtreemap);
    ini.WriteBool(kMainSection, "showfiletypes", s.showfiletypes);
    ini.WriteBool(kMainSection, "filetypesbycategory", s.typesByCategory);
    ini.WriteBool(kMainSection, "filterscanresults", s.filterscanresults);
    if (s.formWidth) ini.WriteInteger(kMainSection, "FormWidth", *s.formWidth);
    if (s.formHeight) ini.WriteInteger(kMainSection, "FormHeight", *s.formHeight);
    for (size_t i = 0; i < s.colours.size(); ++i)
        ini.WriteInteger(kMainSection, "color" + std::to_string(i), static_cast<int>(s.colours[i]));
    ini.WriteBool(kMainSection, "actWindowsContextMenu_Checked", s.windowsContextMenu);
    ini.WriteBool(kMainSection, "rbMatchPathFilter_Checked", s.matchPathFilter);
    ini.WriteBool(kMainSection, "rbMatchPath_Checked", s.matchPath);
    // The two numbers are the columns accepted for each list; another column counts as no choice
    // and removes the key.
    WriteSortColumn(ini, "vst_header_SortColumn", s.treeSortColumn, 2, 8);
    WriteSortColumn(ini, "vstfiles_header_SortColumn", s.filesSortColumn, 2, 5);
    WriteSortColumn(ini, "vstext_header_SortColumn", s.typesSortColumn, 1, 6);
    config.SaveHistories(s.searchHistory, s.includeHistory, s.excludeHistory);
}

}  // namespace plenova
