// The Linux details of a record as the lists show them: permissions as ls
// writes them, owner and group by name.
#pragma once

#include <QString>
#include <cstdint>

#include "engine/ntfs_files.h"

namespace plenova {

// "drwxr-x---" (with s/S, t/T for the set-id and sticky bits); empty for a
// mode of 0, which a source without POSIX details leaves.
QString PermissionsText(uint16_t mode);

// The owner and group of a record: names for a store of this machine, the
// numbers for a result file (its numbers belong to the machine that
// scanned) and wherever this machine has no such user or group; empty when
// the source says nothing.
QString OwnerText(const TNTFS_FILES& store, const TMFT_RECORD& r);
QString GroupText(const TNTFS_FILES& store, const TMFT_RECORD& r);

// The order of the Owner and Group columns: by number, as the names of
// another machine's numbers are unknown; records without one come last.
uint64_t OwnerSortKey(uint16_t index);
int CompareOwnerIndexes(uint16_t a, uint16_t b);

}  // namespace plenova
