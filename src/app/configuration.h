// Where Plenova3.ini lives and what its keys mean: typed readings with the
// defaults and limits of every setting, the histories and the user folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/ini_file.h"
#include "treemap/treemap_colours.h"
#include "views/size_format.h"

namespace plenova {

inline constexpr std::string_view kMainSection = "frmPlenovaMain";
inline constexpr std::string_view kHistorySection = "history";
inline constexpr std::string_view kCustomFoldersSection = "CustomFolders";
inline constexpr std::string_view kConfigFileName = "Plenova3.ini";

struct TConfigLocationInputs {
    std::string configfolder;                             // the --configfolder option
    std::string adminFile = "/etc/plenova/configfolder";  // names the folder for all users
    std::string executable;                               // full path of the running program
    std::string xdgConfigHome;                            // $XDG_CONFIG_HOME
    std::string home;                                     // $HOME
};

struct TConfigLocation {
    std::string path;
    bool portable = false;         // beside the program or in a chosen folder
    std::vector<std::string> log;  // the diagnostic log's lines about it
};

// The option's folder, else the administrator's, else beside the program
// unless it is installed under /usr or /opt, else $XDG_CONFIG_HOME/Plenova3.
TConfigLocation GetConfigFilePath(const TConfigLocationInputs& inputs);
// The inputs of this process (environment and /proc/self/exe).
TConfigLocationInputs ProcessConfigInputs(const std::string& configfolder);

enum class THistory { Search, FilterInclude, FilterExclude };

class TConfiguration {
  public:
    TConfiguration() = default;
    TConfiguration(TIniFile ini, bool portable) : FIni(std::move(ini)), FPortable(portable) {}
    // Strips a byte-order mark, then loads.
    static TConfiguration Load(const TConfigLocation& location);

    TIniFile& Ini() { return FIni; }
    const TIniFile& Ini() const { return FIni; }
    bool Portable() const { return FPortable; }

    int DecimalPlaces() const;         // 0-4, else 1
    int UiTheme() const;               // 0-2, else 0
    bool ClassicTheme() const;         // UsePlenovaClassicTheme
    int FileNodeMinGroupSize() const;  // negative counts as 0
    bool GradientEnabled() const;
    bool FullScanNTFSIfPossible() const;
    bool ShowMaxModifiedDate() const;
    bool MonitorFileSystemForChanges() const;
    int MaxFiles() const;             // 0, 100, 1000, 10000, 100000, else 1000
    int DupMethod() const;            // 0-2, else 0
    bool RunAsAdmin() const;          // default FALSE
    bool WindowsContextMenu() const;  // likewise
    bool ShowAllocatedSize() const;
    bool ShowFreeSpace() const;
    bool ShowTreemapFilenames() const;
    TSizeUnit DisplayUnit() const;
    // Saved sort columns; only the accepted ones (tree 2/8, files 2/5, types 1/6).
    std::optional<int> TreeSortColumn() const;
    std::optional<int> FilesSortColumn() const;
    std::optional<int> ExtSortColumn() const;
    // Palette "color0".."color12", lists "tmfileextensions1".."12", the mode.
    void LoadTreemapColours(TTreemapColours& colours) const;
    // Writes the palette ("color0"-"color12"), the lists ("tmfileextensions1"
    // -"tmfileextensions13") and the colour mode ("treemapcolorbysize").
    void SaveTreemapColours(const TTreemapColours& colours);

    // Newest first.
    std::vector<std::string> History(THistory which) const;
    void SaveHistories(const std::vector<std::string>& search,
                       const std::vector<std::string>& include,
                       const std::vector<std::string>& exclude);
    std::vector<std::string> CustomFolders() const;

    // Writes the file unless the store was reset or the file could not be
    // read; throws std::system_error.
    void Flush();
    // Why nothing will be saved this run: "FILE could not be read (why)",
    // the defaults being in use; empty when the settings are saved.
    std::string NotSavedReason() const;
    bool ReadOnly() const { return FReadOnly; }
    // "Reset Configuration to default values": deletes the file and keeps
    // this store from writing it again. Returns the error text, empty when
    // the file is gone.
    std::string ResetConfiguration();

  private:
    TIniFile FIni;
    bool FPortable = false;
    bool FReadOnly = false;
};

}  // namespace plenova
