/*
 * Computes the header texts in layers, where later steps overwrite earlier ones. Every label
 * starts as "n/a", the sums over the sources then fill in what is known, and the target kind
 * finally replaces labels that do not suit it. The order matters: the caption is taken before the
 * target kind can change the serial label.
 */
#include "views/drive_labels.h"
#include "engine/marked_text.h"

#include <algorithm>

namespace plenova {

TDriveLabels ComputeDriveLabels(const TDriveLabelInput& input, const TSizeFormat& format) {
    TDriveLabels l;
    const QString na = format.Tr("n/a");
    l.lblTotalSpace = l.lblSpaceUsed = l.lblSpaceFree = na;
    l.lblSpaceUsedPerc = l.lblSpaceFreePerc = l.lblReservedSpace = l.lblDrive = l.lblDriveSerial =
        na;
    if (input.target == TLabelTarget::None || input.ds.empty()) {
        l.caption = QStringLiteral("Plenova");
        return l;
    }

    // One source without total and free space is enough to give up the capacity labels for all of
    // them.
    bool allKnown = true;
    QString serial;
    for (const TDiskSizeInfo& d : input.ds) {
        l.total += d.totalspace;
        l.free += d.freespace;
        l.reserved += d.reservedspace;
        l.used += d.usedspace;
        allKnown = allKnown && d.hastotalandfreespace;
        serial += u'[' + QString::fromStdU16String(d.itempath) + QStringLiteral("] ");
    }
    serial = serial.trimmed();
    // Exactly "[]" comes from a single source with an empty path; the earlier text is then used
    // instead.
    l.lblDriveSerial = serial == QStringLiteral("[]") ? u'[' + input.previousSerial + u']' : serial;
    l.caption = l.lblDriveSerial + QStringLiteral(" - Plenova");

    // The sum of usedspace is replaced here: total 100, free 30 and reserved 5 give 65 used. The
    // min keeps the unsigned subtraction from wrapping when free and reserved exceed the total.
    if (allKnown) {
        // As df counts: what is neither free to the user nor reserved.
        l.used = l.total - std::min(l.total, l.free + l.reserved);
        l.lblTotalSpace = FormatSize(l.total, format);
        l.lblSpaceUsed = FormatSize(l.used, format);
        l.lblSpaceFree = FormatSize(l.free, format);
        // With a total of zero there is nothing to take a share of, so these three labels stay
        // "n/a".
        if (l.total != 0) {
            l.lblSpaceUsedPerc = HeaderPercentText(Percentage(l.used, l.total), format);
            l.lblSpaceFreePerc = HeaderPercentText(Percentage(l.free, l.total), format);
            l.lblReservedSpace = l.reserved != 0 ? FormatSize(l.reserved, format) : na;
        }
    } else {
        l.lblSpaceUsed = FormatSize(l.used, format);
        l.lblSpaceUsedPerc.clear();
        l.lblSpaceFreePerc.clear();
        // Partial sums would pass for real capacities, so only used keeps its sum.
        l.total = l.free = l.reserved = 0;
    }

    // Changes texts only; the numeric totals in l stay as computed above.
    auto withoutCapacity = [&](const char* kind) {
        l.lblTotalSpace = l.lblSpaceFree = na;
        l.lblSpaceUsedPerc.clear();
        l.lblSpaceFreePerc.clear();
        l.lblSpaceUsed = FormatSize(input.rootAllocated, format);
        l.lblDrive = u'<' + format.Tr(kind) + u'>';
    };
    switch (input.target) {
        case TLabelTarget::MftFile:
            withoutCapacity(TrNoop("MFT file"));
            break;
        case TLabelTarget::CsvFile: {
            const char* kind = input.jsonExport ? TrNoop("JSON export") : TrNoop("CSV file");
            if (!input.csvHasCapacity)
                withoutCapacity(kind);
            else
                l.lblDrive = u'<' + format.Tr(kind) + u'>';
            break;
        }
        case TLabelTarget::Folder:
            l.lblDrive = u'<' + format.Tr("Folder") + u'>';
            // The caption keeps the bracketed source paths, as it was built earlier.
            l.lblDriveSerial = input.scannedPath;
            break;
        case TLabelTarget::Multiple:
            l.lblDrive = u'<' + format.Tr("Multiple") + u'>';
            break;
        default:
            l.lblDrive.clear();
            break;
    }
    return l;
}

}  // namespace plenova
