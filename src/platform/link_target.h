// What a symbolic link points at, read when it is shown (the walk does not
// keep it: few users look at links, and every record would pay for it).
#pragma once

#include <optional>
#include <string>

namespace plenova {

struct TLinkTarget {
    std::string target;   // the link's text, as bytes
    bool broken = false;  // nothing is there (followed from the link's folder)
};

// The target of the link at path; none when path is not a link (any more)
// or cannot be read.
std::optional<TLinkTarget> ReadLinkTarget(const std::string& path);

}  // namespace plenova
