// NTFS volume geometry, exactly the 96-byte little-endian block that MFT dump
// files carry in their trailer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plenova {

#pragma pack(push, 1)
struct TNTFS_VOLUME_DATA_BUFFER {
    int64_t VolumeSerialNumber;
    int64_t NumberSectors;
    int64_t TotalClusters;
    int64_t FreeClusters;
    int64_t TotalReserved;
    uint32_t BytesPerSector;
    uint32_t BytesPerCluster;
    uint32_t BytesPerFileRecordSegment;  // the MFT record size
    uint32_t ClustersPerFileRecordSegment;
    int64_t MftValidDataLength;  // bytes of the table in use
    int64_t MftStartLcn;
    int64_t Mft2StartLcn;
    int64_t MftZoneStart;
    int64_t MftZoneEnd;
};
#pragma pack(pop)

static_assert(sizeof(TNTFS_VOLUME_DATA_BUFFER) == 96);
static_assert(offsetof(TNTFS_VOLUME_DATA_BUFFER, BytesPerSector) == 40);
static_assert(offsetof(TNTFS_VOLUME_DATA_BUFFER, MftValidDataLength) == 56);
static_assert(offsetof(TNTFS_VOLUME_DATA_BUFFER, MftZoneEnd) == 88);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the volume data block is read and written as little-endian memory");

// One extent of the file $MFT.
struct TMFT_EXTENTS {
    int64_t VCNStart = 0;   // first cluster of the extent within the file
    int64_t VCNLength = 0;  // clusters
    int64_t LCN = 0;        // first cluster on the volume
};

}  // namespace plenova
