/*
 * Turns mountinfo text into a table of mounts and works out which of them concern a folder.
 * ReadMountTable passes the file's text to ParseMountInfo; MountsOfFolder then compares the
 * entries with the folder as plain path text, without touching the disk. Nothing is kept between
 * calls, so a table shows the mounts as they were when read.
 */
#include "engine/mount_table.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace plenova {

namespace {

// A backslash without three octal digits after it is copied as it stands; "\040" is read in base 8
// as 32, a blank.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                           std::all_of(field.begin() + static_cast<long>(i) + 1,
                                       field.begin() + static_cast<long>(i) + 4,
                                       [](char c) { return c >= '0' && c <= '7'; });
        if (octal) {
            out.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

}  // namespace

std::vector<TMountEntry> ParseMountInfo(const std::string& text) {
    std::vector<TMountEntry> mounts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // id parent dev root mountpoint options [optional...] - type source superoptions
        std::istringstream fields(line);
        // Splitting comes before unescaping, or a mount point holding a blank would fall into two
        // fields.
        const std::vector<std::string> f(std::istream_iterator<std::string>(fields), {});
        const auto dash = std::find(f.begin(), f.end(), "-");
        // The number of optional fields varies, so type and source are found by their distance
        // from the "-".
        if (f.size() < 5 || dash == f.end() || f.end() - dash < 3) continue;
        mounts.push_back(
            {Unescape(f[4]), Unescape(*(dash + 2)), *(dash + 1), std::atoi(f[0].c_str())});
    }
    return mounts;
}

namespace {

// Whether path is folder or lies below it.
bool AtOrBelow(const std::string& path, const std::string& folder) {
    if (folder == "/") return !path.empty() && path.front() == '/';
    // For folder "/data", "/data/x" passes and "/data2" fails: a slash must follow the common
    // part.
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

TMountsOfFolder MountsOfFolder(const std::string& folder, const std::vector<TMountEntry>& table) {
    TMountsOfFolder found;
    size_t holderLength = 0;
    for (const TMountEntry& mount : table) {
        if (AtOrBelow(folder, mount.mountPoint) && mount.mountPoint.size() >= holderLength) {
            holderLength = mount.mountPoint.size();
            found.holder = mount.id;
        }
        if (mount.mountPoint != folder && AtOrBelow(mount.mountPoint, folder))
            found.inside.push_back(mount.mountPoint);
    }
    std::sort(found.inside.begin(), found.inside.end());
    // Stacked mounts repeat a mount point, and unique drops only neighbours, hence the sort first.
    found.inside.erase(std::unique(found.inside.begin(), found.inside.end()), found.inside.end());
    return found;
}

bool IsNtfsCapableType(const std::string& type) {
    return type == "ntfs" || type == "ntfs3" || type == "fuseblk" || type == "fuse" ||
           type == "fuse.ntfs-3g";
}

std::vector<TMountEntry> ReadMountTable(const std::string& path) {
    // A file that cannot be opened reads as empty text and gives an empty table.
    std::ifstream in(path, std::ios::binary);
    return ParseMountInfo({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

}  // namespace plenova
