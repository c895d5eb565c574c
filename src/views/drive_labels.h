// The header labels above the views: capacity, used and free space of the
// scanned sources, and what was scanned.
#pragma once

#include <QString>
#include <vector>

#include "engine/disk_size_info.h"
#include "views/size_format.h"

namespace plenova {

enum class TLabelTarget { None, Drive, Folder, MftFile, CsvFile, Multiple };

struct TDriveLabelInput {
    TLabelTarget target = TLabelTarget::None;
    std::vector<TDiskSizeInfo> ds;  // one per source
    uint64_t rootAllocated = 0;     // the root's allocated total (dump and result-file targets)
    bool csvHasCapacity = false;    // the result file carried the drive's capacity
    bool jsonExport = false;        // the result file is an ncdu/gdu JSON export
    QString scannedPath;            // folder targets
    QString previousSerial;         // lblDriveSerial's text before
};

struct TDriveLabels {
    QString lblTotalSpace, lblSpaceUsed, lblSpaceFree;
    QString lblSpaceUsedPerc, lblSpaceFreePerc, lblReservedSpace;
    QString lblDrive, lblDriveSerial;
    QString caption;  // the window's title
    // The summed totals the window keeps (0 when some source lacks them).
    uint64_t total = 0, used = 0, free = 0, reserved = 0;
};

// The texts of UpdateDriveLabels, computed from the per-source capacities.
// The drive and device variants of lblDrive belong to target discovery and
// stay empty here.
TDriveLabels ComputeDriveLabels(const TDriveLabelInput& input, const TSizeFormat& format);

}  // namespace plenova
