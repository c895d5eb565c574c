/*
 * Finds the settings file, turns its text values into typed ones and writes changes back.
 * ProcessConfigInputs gathers the environment, GetConfigFilePath picks a path from it, and Load
 * opens that path and passes on the portable flag, which later decides one default. The getters
 * read the store afresh on each call and replace unusable values, so callers need no checks of
 * their own. The Save methods only fill the store; Flush must follow for the file to change. A
 * failed read or a reset turns Flush into a no-op for the rest of the object's life.
 */
#include "app/configuration.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/invoking_user.h"
#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"

namespace plenova {

namespace {

namespace fs = std::filesystem;

// A file that is missing or unreadable gives an empty string, which the caller takes as "no folder
// named". The trailing trim drops the carriage return of a CRLF file and stray spaces, which would
// otherwise become part of the folder name; leading spaces stay.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The slash after the prefix must match too: "/usr/bin/x" is under "/usr", while "/usrlocal/x" and
// "/usr" itself are not. The folder must be given without a trailing slash.
bool Under(const std::string& path, std::string_view folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// The count key stands alone; the item key is a prefix that gets a number from 1 up, as in
// "searchFI1".
struct THistoryKeys {
    const char* count;
    const char* item;
};

THistoryKeys KeysOf(THistory which) {
    switch (which) {
        case THistory::FilterInclude:
            return {"numitemsFI", "searchFI"};
        case THistory::FilterExclude:
            return {"numitemsFE", "searchFE"};
        default:
            return {"numitems", "search"};
    }
}

}  // namespace

// Tries the rules in order and returns at the first that fits. A named folder that cannot be used
// does not end the search: control falls through to the program's own folder and then to the
// per-user one.
TConfigLocation GetConfigFilePath(const TConfigLocationInputs& in) {
    TConfigLocation location;
    std::string folder = in.configfolder;
    // A folder given as an option keeps the administrator's file from being consulted at all, even
    // if that folder later proves unusable.
    if (!folder.empty()) {
        location.log.push_back("Config folder set via command line: \"" + folder + "\"");
    } else if (!in.adminFile.empty()) {
        folder = FirstLine(in.adminFile);
        if (!folder.empty())
            location.log.push_back("Config folder set in " + in.adminFile + ": \"" + folder + "\"");
    }
    if (!folder.empty()) {
        // Turns "/data/cfg//" into "/data/cfg"; the size test keeps the root "/" from becoming
        // empty.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        // This test decides, not the result of the creation: a folder that already exists is as
        // good as a new one, and a failed creation shows up here.
        if (fs::is_directory(folder, ignored)) {
            location.path = (fs::path(folder) / kConfigFileName).string();
            location.portable = true;
            return location;
        }
    }
    const std::string exeFolder = fs::path(in.executable).parent_path().string();
    // An unknown executable path is empty and would pass both Under tests, so it is excluded first
    // and goes on to the per-user folder.
    if (!in.executable.empty() && !Under(in.executable, "/usr") && !Under(in.executable, "/opt")) {
        location.path = (fs::path(exeFolder) / kConfigFileName).string();
        location.portable = true;
        return location;
    }
    // With no XDG folder and a home of "/home/u" the result is
    // "/home/u/.config/Plenova3/Plenova3.ini". The folder is not created here, and portable stays
    // false.
    fs::path base = !in.xdgConfigHome.empty() ? fs::path(in.xdgConfigHome)
                    : !in.home.empty()        ? fs::path(in.home) / ".config"
                                              : fs::path(exeFolder);
    location.path = (base / "Plenova3" / kConfigFileName).string();
    return location;
}

// Leaves adminFile at its default. An unreadable link gives an empty executable, and an unset
// variable stays empty, since a string must not be assigned from a null pointer.
TConfigLocationInputs ProcessConfigInputs(const std::string& configfolder) {
    TConfigLocationInputs in;
    in.configfolder = configfolder;
    std::error_code ignored;
    in.executable = fs::read_symlink("/proc/self/exe", ignored).string();
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) in.xdgConfigHome = xdg;
    if (const char* home = std::getenv("HOME")) in.home = home;
    return in;
}

TConfiguration TConfiguration::Load(const TConfigLocation& location) {
    try {
        // The link check comes first, so when it throws, the strip is skipped and the file is not
        // touched before it is read.
        CheckLinkForInvokingUser(location.path);
        StripUtf8Bom(location.path);
    } catch (const std::exception& e) {
        WriteLogLine(e.what());  // read as it is; saving says it again
    }
    // The file is parsed only now, so that a byte-order mark is already gone from its first line.
    TConfiguration config(TIniFile(location.path), location.portable);
    if (!config.NotSavedReason().empty())
        WriteLogLine("Settings will not be saved: " + config.NotSavedReason());
    return config;
}

// Looks at the read error alone; a store that was reset is reported by ReadOnly() instead.
std::string TConfiguration::NotSavedReason() const {
    if (FIni.ReadError().empty()) return {};
    return FIni.Path() + " could not be read (" + FIni.ReadError() + ")";
}

int TConfiguration::DecimalPlaces() const {
    return ClampTreeDecimals(FIni.ReadInteger(kMainSection, "decimalplaces", 1));
}

int TConfiguration::UiTheme() const {
    const int theme = FIni.ReadInteger(kMainSection, "uitheme", 0);
    return theme >= 0 && theme <= 2 ? theme : 0;
}

bool TConfiguration::ClassicTheme() const {
    return FIni.ReadInteger(kMainSection, "UsePlenovaClassicTheme", 0) == 1;
}

int TConfiguration::FileNodeMinGroupSize() const {
    return std::max(0, FIni.ReadInteger(kMainSection, "FileNodeMinGroupSize", 4));
}

// Only an exact 1 turns this on, whereas the settings compared with 0 below accept any other
// number: a stored 2 is off here but on there.
bool TConfiguration::GradientEnabled() const {
    return FIni.ReadInteger(kMainSection, "GradientEnabled", 1) == 1;
}
bool TConfiguration::FullScanNTFSIfPossible() const {
    return FIni.ReadInteger(kMainSection, "FullScanNTFSIfPossible", 0) == 1;
}
bool TConfiguration::ShowMaxModifiedDate() const {
    return FIni.ReadInteger(kMainSection, "ShowMaxModifiedDate", 1) != 0;
}
bool TConfiguration::MonitorFileSystemForChanges() const {
    return FIni.ReadInteger(kMainSection, "MonitorFileSystemForChanges", 1) != 0;
}

int TConfiguration::MaxFiles() const {
    const int value = FIni.ReadInteger(kMainSection, "maxfiles", 1000);
    return value == 0 || value == 100 || value == 1000 || value == 10000 || value == 100000 ? value
                                                                                            : 1000;
}

// A missing key and a bad value differ: no key gives 2, a stored 7 gives 0.
int TConfiguration::DupMethod() const {
    const int value = FIni.ReadInteger(kMainSection, "dupmethod", 2);
    return value >= 0 && value <= 2 ? value : 0;
}

// A password prompt at every start is not what a Linux desktop program does,
// and only raw NTFS volumes need the access: off unless asked for.
bool TConfiguration::RunAsAdmin() const {
    return FIni.ReadBool(kMainSection, "actRunAsAdmin_Checked", false);
}
// On by default for a per-user configuration, off for a portable one; a stored value overrides
// either.
bool TConfiguration::WindowsContextMenu() const {
    return FIni.ReadBool(kMainSection, "actWindowsContextMenu_Checked", !FPortable);
}
bool TConfiguration::ShowAllocatedSize() const {
    return FIni.ReadBool(kMainSection, "actShowAllocatedSize_Checked", true);
}
bool TConfiguration::ShowFreeSpace() const {
    return FIni.ReadBool(kMainSection, "actShowFreeSpace_Checked", false);
}
bool TConfiguration::ShowTreemapFilenames() const {
    return FIni.ReadBool(kMainSection, "actShowTreemapFilenames_Checked", true);
}

// The units are separate flags, so a file may have several set; the first in table order wins,
// Bytes before KB. With none set the unit is Dynamic.
TSizeUnit TConfiguration::DisplayUnit() const {
    const std::pair<const char*, TSizeUnit> units[] = {
        {"actDisplayBytes_Checked", TSizeUnit::Bytes},
        {"actDisplayKB_Checked", TSizeUnit::KB},
        {"actDisplayMB_Checked", TSizeUnit::MB},
        {"actDisplayGB_Checked", TSizeUnit::GB},
        {"actDisplayTB_Checked", TSizeUnit::TB}};
    for (const auto& [key, unit] : units)
        if (FIni.ReadBool(kMainSection, key, false)) return unit;
    return TSizeUnit::Dynamic;
}

namespace {

// The fallback of -1 matches no accepted column, so a missing key and an unsupported column both
// give nullopt and leave the choice to the caller.
std::optional<int> Accepted(const TIniFile& ini, std::string_view key, int a, int b) {
    const int value = ini.ReadInteger(kMainSection, key, -1);
    return value == a || value == b ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

std::optional<int> TConfiguration::TreeSortColumn() const {
    return Accepted(FIni, "vst_header_SortColumn", 2, 8);
}
std::optional<int> TConfiguration::FilesSortColumn() const {
    return Accepted(FIni, "vstfiles_header_SortColumn", 2, 5);
}
std::optional<int> TConfiguration::ExtSortColumn() const {
    return Accepted(FIni, "vstext_header_SortColumn", 1, 6);
}

// The colours passed in must already hold defaults: a missing key keeps the colour or list that is
// there.
void TConfiguration::LoadTreemapColours(TTreemapColours& colours) const {
    for (size_t i = 0; i < kPaletteSize; ++i)
        colours.tm_pallete[i] = static_cast<uint32_t>(FIni.ReadInteger(
            kMainSection, "color" + std::to_string(i), static_cast<int>(colours.tm_pallete[i])));
    for (size_t i = 0; i < 12; ++i)
        if (const auto list = FIni.Read(kMainSection, "tmfileextensions" + std::to_string(i + 1)))
            colours.tm_fileextensions[i] = BytesToUtf16(*list);
    // The last list is always emptied, whatever the file or the caller held.
    colours.tm_fileextensions[12].clear();
    colours.bColorBySize = FIni.ReadBool(kMainSection, "treemapcolorbysize", true);
    // Runs last because the palette and lists must be final before colours are built from them.
    colours.BuildFixedExtensionColors();
}

void TConfiguration::SaveTreemapColours(const TTreemapColours& colours) {
    for (size_t i = 0; i < kPaletteSize; ++i) {
        FIni.WriteInteger(kMainSection, "color" + std::to_string(i),
                          static_cast<int>(colours.tm_pallete[i]));
        FIni.Write(kMainSection, "tmfileextensions" + std::to_string(i + 1),
                   Utf16ToBytes(colours.tm_fileextensions[i]));
    }
    FIni.WriteBool(kMainSection, "treemapcolorbysize", colours.bColorBySize);
}

std::vector<std::string> TConfiguration::History(THistory which) const {
    const THistoryKeys keys = KeysOf(which);
    std::vector<std::string> items;
    // A list cannot hold more entries than the section has keys; a count
    // beyond that (a damaged file) must not make start-up loop for minutes.
    const int count = std::min<int64_t>(FIni.ReadInteger(kHistorySection, keys.count, 0),
                                        FIni.KeyCount(kHistorySection));
    // The cap is only an upper bound, as the key count also covers the count keys and the other
    // lists. Numbers without an entry are skipped, so gaps close up; a negative count gives an
    // empty list.
    for (int n = 1; n <= count; ++n)
        if (const auto item = FIni.Read(kHistorySection, keys.item + std::to_string(n)))
            items.push_back(DecodeStoredText(*item));
    return items;
}

void TConfiguration::SaveHistories(const std::vector<std::string>& search,
                                   const std::vector<std::string>& include,
                                   const std::vector<std::string>& exclude) {
    // Clears all three lists at once, so a shortened list leaves no old entries behind. Callers
    // must therefore pass all three, including unchanged ones, or they are lost.
    FIni.EraseSection(kHistorySection);
    const std::pair<THistory, const std::vector<std::string>*> lists[] = {
        {THistory::Search, &search},
        {THistory::FilterInclude, &include},
        {THistory::FilterExclude, &exclude}};
    for (const auto& [which, items] : lists) {
        const THistoryKeys keys = KeysOf(which);
        FIni.WriteInteger(kHistorySection, keys.count, static_cast<int>(items->size()));
        for (size_t i = 0; i < items->size(); ++i)
            FIni.Write(kHistorySection, keys.item + std::to_string(i + 1),
                       EncodeStoredText((*items)[i]));
    }
}

// Capped by the key count in the same way as the histories; empty entries are dropped, so
// positions may differ from the numbers in the file.
std::vector<std::string> TConfiguration::CustomFolders() const {
    std::vector<std::string> folders;
    const int count =
        std::min<int64_t>(FIni.ReadInteger(kCustomFoldersSection, "NumCustomFolders", 0),
                          FIni.KeyCount(kCustomFoldersSection));
    for (int i = 1; i <= count; ++i) {
        const std::string folder =
            FIni.ReadString(kCustomFoldersSection, "CustomFolder" + std::to_string(i));
        if (!folder.empty()) folders.push_back(folder);
    }
    return folders;
}

void TConfiguration::Flush() {
    // A file that could not be read keeps what it holds: it is never
    // replaced by the defaults this run started with.
    if (FReadOnly || !FIni.ReadError().empty()) return;
    // Must precede the save: unlike in Load, an exception here reaches the caller and the file is
    // left unwritten.
    CheckLinkForInvokingUser(FIni.Path());
    FIni.Save();
    // Written as root for a user (pkexec): the file stays that user's.
    HandToInvokingUser(FIni.Path());
}

std::string TConfiguration::ResetConfiguration() {
    // Set before the removal, so that even a failed deletion stops later saves. The values in
    // memory stay as they were.
    FReadOnly = true;
    std::error_code error;
    // A file that does not exist is no error for remove, so resetting twice also succeeds.
    fs::remove(FIni.Path(), error);
    if (!error) return {};
    return "Error clearing config - config file \"" + FIni.Path() + "\": " + error.message();
}

}  // namespace plenova
