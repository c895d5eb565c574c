// Real NTFS volumes for the tests, built once and cached (see
// tools/ntfs-fixture/build-ntfs-fixture.sh).
#pragma once

#include <string>

#include "engine/ntfs_files.h"

namespace plenova::testing {

struct Fixture {
    std::string folder;  // empty when it cannot be built here
    std::string why;     // why not
};

// Builds (or finds in the cache) the fixture tests/fixtures/ntfs/<name>.fixture.
Fixture BuildFixture(const std::string& name);

// A record's path below the root of its store, with "/" between names, as
// The Sleuth Kit writes paths; the root's own name differs by source.
std::string PathBelowRoot(const TNTFS_FILES& store, const TMFT_RECORD* rec);

}  // namespace plenova::testing
