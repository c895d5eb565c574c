/*
 * Checks an NTFS boot sector and turns its packed fields into volume geometry. The checks build on
 * each other: the sector size gives the cluster size, which gives the cluster count and the record
 * size, and the table's first cluster is tested against that count. Output is written only after
 * the last check, so a rejected sector leaves the caller's structure as it was.
 */
#include "engine/mft/boot_sector.h"

#include <cstdint>

#include <cstring>

namespace plenova {

namespace {

template <typename T>
T Field(const uint8_t* sector, size_t offset) {
    T value;
    // Copied because fields such as the one at 0x0B are not aligned; the value is taken in host
    // byte order.
    std::memcpy(&value, sector + offset, sizeof value);
    return value;
}

bool IsPowerOfTwo(uint64_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// Cluster counts of small fields; a negative value n stands for 2^-n bytes.
int64_t SizeFromClustersField(int8_t field, uint64_t bytesPerCluster) {
    if (field >= 0) return static_cast<int64_t>(field) * static_cast<int64_t>(bytesPerCluster);
    // Keeps the shift below within 31 bits; the caller's range check refuses the -1.
    if (field < -31) return -1;
    // A field of 0xF6 is -10 as a signed byte and gives 2^10 = 1024 bytes.
    return int64_t{1} << -field;
}

}  // namespace

std::string ParseNtfsBootSector(const uint8_t* sector, TNTFS_VOLUME_DATA_BUFFER& volume) {
    if (std::memcmp(sector + 3, "NTFS    ", 8) != 0) return "no NTFS boot sector";
    const uint16_t bytesPerSector = Field<uint16_t>(sector, 0x0B);
    if (!IsPowerOfTwo(bytesPerSector) || bytesPerSector < 256 || bytesPerSector > 4096)
        return "invalid sector size";
    const uint8_t sectorsField = sector[0x0D];
    uint64_t sectorsPerCluster;
    if (sectorsField <= 0x80) {
        sectorsPerCluster = sectorsField;
    } else {
        // 0xF4 is 244, so the shift is 12: 4096 sectors, or 2 MB with 512-byte sectors, the
        // largest cluster accepted.
        const unsigned shift = 256u - sectorsField;  // large clusters: 2^(256 - value)
        if (shift > 20) return "invalid cluster size";
        sectorsPerCluster = uint64_t{1} << shift;
    }
    const uint64_t bytesPerCluster = sectorsPerCluster * bytesPerSector;
    // A sectors field of 0 fails here too, so the division by sectorsPerCluster below never
    // divides by zero.
    if (!IsPowerOfTwo(bytesPerCluster) || bytesPerCluster > (uint64_t{2} << 20))
        return "invalid cluster size";
    const uint64_t totalSectors = Field<uint64_t>(sector, 0x28);
    // Every byte position on the volume must fit a signed 64-bit offset.
    if (totalSectors > static_cast<uint64_t>(INT64_MAX) / bytesPerSector)
        return "invalid volume size";
    const uint64_t totalClusters = totalSectors / sectorsPerCluster;
    const uint64_t mftLcn = Field<uint64_t>(sector, 0x30);
    const uint64_t mirrorLcn = Field<uint64_t>(sector, 0x38);
    const int64_t recordSize =
        SizeFromClustersField(static_cast<int8_t>(sector[0x40]), bytesPerCluster);
    if (recordSize < 256 || recordSize > 65536 || !IsPowerOfTwo(static_cast<uint64_t>(recordSize)))
        return "invalid file record size";
    if (totalClusters == 0 || mftLcn >= totalClusters)
        return "master file table outside the volume";

    volume.BytesPerSector = bytesPerSector;
    volume.BytesPerCluster = static_cast<uint32_t>(bytesPerCluster);
    volume.NumberSectors = static_cast<int64_t>(totalSectors);
    volume.TotalClusters = static_cast<int64_t>(totalClusters);
    volume.MftStartLcn = static_cast<int64_t>(mftLcn);
    volume.Mft2StartLcn = static_cast<int64_t>(mirrorLcn);
    volume.BytesPerFileRecordSegment = static_cast<uint32_t>(recordSize);
    // 0 stands for a record smaller than a cluster, such as 1024 bytes in 4096.
    volume.ClustersPerFileRecordSegment = static_cast<uint64_t>(recordSize) >= bytesPerCluster
                                              ? static_cast<uint32_t>(recordSize / bytesPerCluster)
                                              : 0;
    volume.VolumeSerialNumber = Field<int64_t>(sector, 0x48);
    return {};
}

}  // namespace plenova
