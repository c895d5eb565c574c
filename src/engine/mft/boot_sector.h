// The NTFS boot sector: the volume geometry a raw reader needs before it can
// find the master file table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/volume_data.h"

namespace plenova {

inline constexpr size_t kBootSectorSize = 512;

// Fills the geometry fields of volume from a boot sector: bytes per sector,
// cluster size (including the power-of-two encoding of large clusters),
// sectors and clusters, the table's and its mirror's first cluster, the record
// size and the serial number. Fields the boot sector does not hold are left
// alone. Returns an empty text when the sector is a valid NTFS boot sector,
// otherwise the reason it is not.
std::string ParseNtfsBootSector(const uint8_t* sector, TNTFS_VOLUME_DATA_BUFFER& volume);

}  // namespace plenova
