// The eleven settings of the Tweaks dialog, read and written under their
// keys with the defaults the rest of the program reads them with. Written
// keys reach the file with the next flush or when the window closes.
#pragma once

#include "app/configuration.h"

namespace plenova {

struct TTweaks {
    bool enableDragDrop = true;         // enabledragdrop
    bool enableDoubleClickOpen = true;  // enabledoubleclickopen
    bool monitorFileSystem = true;      // MonitorFileSystemForChanges
    bool showMaxModifiedDate = true;    // ShowMaxModifiedDate
    bool fullScanNTFS = false;          // FullScanNTFSIfPossible
    bool classicTheme = false;          // UsePlenovaClassicTheme
    bool horizontalLines = false;       // showhorizontallines
    bool altRowColors = false;          // altrowcolors
    bool gradient = true;               // gradientenabled
    int decimalPlaces = 1;              // decimalplaces, 0-4
    int fileGroupMinSize = 4;           // FileNodeMinGroupSize, 0: no groups

    bool operator==(const TTweaks&) const = default;
};

TTweaks LoadTweaks(const TConfiguration& config);
// Stores the values as given, a decimal count clamped to 0-4 and a
// negative group size as 0.
void SaveTweaks(TConfiguration& config, const TTweaks& tweaks);

}  // namespace plenova
