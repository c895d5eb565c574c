/*
 * Compares the texts ComputeDriveLabels makes for a target with the exact strings expected. A test
 * fills a TDriveLabelInput with one disk record per volume and passes it along with a fixed size
 * format. Covered are volumes whose capacities add up, a folder without a known capacity, an MFT
 * file and an input left at its defaults.
 */
#include "views/drive_labels.h"

#include <gtest/gtest.h>

namespace plenova {
namespace {

// Sizes are compared as text, so the locale is pinned: a German one would write "200,0" for
// "200.0".
TSizeFormat English() {
    TSizeFormat f;
    f.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return f;
}

TDiskSizeInfo Disk(std::u16string path, bool known, uint64_t total, uint64_t free,
                   uint64_t reserved, uint64_t used) {
    return {std::move(path), known, total, free, reserved, used};
}

TEST(DriveLabels, KnownCapacitiesAddUp) {
    TDriveLabelInput in;
    in.target = TLabelTarget::Drive;
    in.ds = {Disk(u"/", true, 100ull << 30, 25ull << 30, 5ull << 30, 1),
             Disk(u"/home", true, 100ull << 30, 75ull << 30, 0, 1)};
    const TDriveLabels l = ComputeDriveLabels(in, English());
    EXPECT_EQ(l.lblTotalSpace.toStdString(), "200.0 GB");
    // As df: total - free - reserved, not the summed used nor total - free.
    EXPECT_EQ(l.lblSpaceUsed.toStdString(), "95.0 GB");
    EXPECT_EQ(l.lblSpaceFree.toStdString(), "100.0 GB");
    // 95 of 200 GB; the 5 GB reserved count as neither used nor free.
    EXPECT_EQ(l.lblSpaceUsedPerc.toStdString(), "(47.5%)");
    EXPECT_EQ(l.lblReservedSpace.toStdString(), "5.0 GB");
    EXPECT_EQ(l.lblDriveSerial.toStdString(), "[/] [/home]");
    EXPECT_EQ(l.caption.toStdString(), "[/] [/home] - Plenova");
}

TEST(DriveLabels, UnknownCapacitiesAndFileTargets) {
    TDriveLabelInput folder;
    folder.target = TLabelTarget::Folder;
    folder.scannedPath = "/data/photos";
    // Without a known capacity the used field is shown as it is, 3 << 20 bytes being 3.0 MB, and
    // there is no total to take a percentage of.
    folder.ds = {Disk(u"", false, 0, 0, 0, 3 << 20)};
    folder.previousSerial = "old";
    TDriveLabels l = ComputeDriveLabels(folder, English());
    EXPECT_EQ(l.lblTotalSpace.toStdString(), "n/a");
    EXPECT_EQ(l.lblSpaceUsed.toStdString(), "3.0 MB");
    EXPECT_TRUE(l.lblSpaceUsedPerc.isEmpty());
    EXPECT_EQ(l.lblDrive.toStdString(), "<Folder>");
    EXPECT_EQ(l.lblDriveSerial.toStdString(), "/data/photos");
    EXPECT_EQ(l.caption.toStdString(), "[old] - Plenova");  // "[]" keeps the previous text
    EXPECT_EQ(l.total, 0u);

    TDriveLabelInput dump;
    dump.target = TLabelTarget::MftFile;
    // The capacity is marked known, yet an MFT file shows no total, and its used space is
    // rootAllocated, not the 512 GB this record would give.
    dump.ds = {Disk(u"backup.mft", true, 1ull << 40, 1ull << 39, 0, 0)};
    dump.rootAllocated = 5ull << 30;
    l = ComputeDriveLabels(dump, English());
    EXPECT_EQ(l.lblDrive.toStdString(), "<MFT file>");
    EXPECT_EQ(l.lblTotalSpace.toStdString(), "n/a");
    EXPECT_EQ(l.lblSpaceUsed.toStdString(), "5.0 GB");
    EXPECT_TRUE(l.lblSpaceFreePerc.isEmpty());

    const TDriveLabels none = ComputeDriveLabels({}, English());
    EXPECT_EQ(none.caption.toStdString(), "Plenova");
    EXPECT_EQ(none.lblSpaceUsed.toStdString(), "n/a");
}

}  // namespace
}  // namespace plenova
