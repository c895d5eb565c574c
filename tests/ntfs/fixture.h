// Real NTFS volumes for the tests, built once and cached (see
// tools/ntfs-fixture/build-ntfs-fixture.sh).
#pragma once

#include <string>

namespace plenova::testing {

struct Fixture {
    std::string folder;  // empty when it cannot be built here
    std::string why;     // why not
};

// Builds (or finds in the cache) the fixture tests/fixtures/ntfs/<name>.fixture.
Fixture BuildFixture(const std::string& name);

}  // namespace plenova::testing
