/*
 * Reads a symbolic link's text, then follows the link to see whether anything is there.
 */
#include "platform/link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace plenova {

std::optional<TLinkTarget> ReadLinkTarget(const std::string& path) {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink cuts a long text without an error, so a full buffer counts as a failure.
    if (length < 0 || size_t(length) >= buffer.size()) return std::nullopt;
    TLinkTarget link;
    link.target.assign(buffer.data(), size_t(length));
    struct stat info {};
    link.broken = ::stat(path.c_str(), &info) != 0;
    return link;
}

}  // namespace plenova
