/*
 * Decides whether a path is a JSON export to import, first by its name and then by its first
 * bytes, without parsing it.
 */
#include "engine/ncdu_format.h"

#include <strings.h>
#include <sys/stat.h>

#include <exception>

#include "engine/scan_file_input.h"

namespace plenova {

namespace {

constexpr size_t kSniffBytes = 256;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool NamedJson(const std::string& path) {
    for (const char* suffix : {".json", ".json.gz"}) {
        const size_t n = std::char_traits<char>::length(suffix);
        // The size test keeps the pointer inside the path when the name is shorter than the
        // suffix.
        if (path.size() >= n && ::strcasecmp(path.c_str() + path.size() - n, suffix) == 0)
            return true;
    }
    return false;
}

bool StartsLikeAnExport(const std::string& path) {
    char head[kSniffBytes];
    size_t got = 0;
    try {
        TScanFileInput input(path);
        // One read may bring less than asked for, so reading goes on until the buffer is full or
        // the data ends.
        while (got < sizeof head) {
            const size_t n = input.Read(head + got, sizeof head - got);
            if (n == 0) break;
            got += n;
        }
    } catch (const std::exception&) {
        return false;  // unreadable or damaged: not recognised by content
    }
    size_t at = 0;
    while (at < got && IsBlank(head[at]))
        ++at;
    if (at == got || head[at] != '[') return false;
    ++at;
    while (at < got && IsBlank(head[at]))
        ++at;
    // "[1," passes, while "[{" fails, as an ordinary JSON array of objects does.
    return at < got && head[at] >= '0' && head[at] <= '9';
}

}  // namespace

bool IsNcduExportSource(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return NamedJson(path) || StartsLikeAnExport(path);
}

}  // namespace plenova
