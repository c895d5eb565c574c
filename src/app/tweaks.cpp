/*
 * Moves the dialog's settings between the configuration and a plain struct that can be edited and
 * compared on its own; loading takes some values from the configuration's getters and the others
 * straight from the ini section, while saving writes them all to that section.
 */
#include "app/tweaks.h"

#include <algorithm>

namespace plenova {

TTweaks LoadTweaks(const TConfiguration& config) {
    const TIniFile& ini = config.Ini();
    TTweaks t;
    // Just the number 1 counts as on, so a stored 2 reads as off; the two row settings below take
    // anything above 0 as on.
    t.enableDragDrop = ini.ReadInteger(kMainSection, "enabledragdrop", 1) == 1;
    t.enableDoubleClickOpen = ini.ReadInteger(kMainSection, "enabledoubleclickopen", 1) == 1;
    t.monitorFileSystem = config.MonitorFileSystemForChanges();
    t.showMaxModifiedDate = config.ShowMaxModifiedDate();
    t.fullScanNTFS = config.FullScanNTFSIfPossible();
    t.classicTheme = config.ClassicTheme();
    t.horizontalLines = ini.ReadInteger(kMainSection, "showhorizontallines", 0) > 0;
    t.altRowColors = ini.ReadInteger(kMainSection, "altrowcolors", 0) > 0;
    t.gradient = config.GradientEnabled();
    t.decimalPlaces = config.DecimalPlaces();
    t.fileGroupMinSize = config.FileNodeMinGroupSize();
    return t;
}

void SaveTweaks(TConfiguration& config, const TTweaks& t) {
    TIniFile& ini = config.Ini();
    // Writing 1 or 0 suits both tests LoadTweaks makes, equal to 1 and above 0.
    auto flag = [&](const char* key, bool on) { ini.WriteInteger(kMainSection, key, on ? 1 : 0); };
    flag("enabledragdrop", t.enableDragDrop);
    flag("enabledoubleclickopen", t.enableDoubleClickOpen);
    flag("MonitorFileSystemForChanges", t.monitorFileSystem);
    flag("ShowMaxModifiedDate", t.showMaxModifiedDate);
    flag("FullScanNTFSIfPossible", t.fullScanNTFS);
    flag("UsePlenovaClassicTheme", t.classicTheme);
    flag("showhorizontallines", t.horizontalLines);
    flag("altrowcolors", t.altRowColors);
    flag("gradientenabled", t.gradient);
    ini.WriteInteger(kMainSection, "decimalplaces", std::clamp(t.decimalPlaces, 0, 4));
    ini.WriteInteger(kMainSection, "FileNodeMinGroupSize", std::max(0, t.fileGroupMinSize));
}

}  // namespace plenova
