/*
 * Feeds a scan file's bytes to its reader in order, unpacking gzip data on the way. The
 * constructor opens the file and looks once at its first two bytes; from then on a non-null FGzip
 * decides how reading, the offset and closing work. Failures leave as exceptions, so 0 from a read
 * that asked for bytes means the real end.
 */
#include "engine/scan_file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace plenova {

namespace {

constexpr unsigned kGzipBuffer = 1 << 18;

gzFile Gz(void* handle) {
    return static_cast<gzFile>(handle);
}

// The first two bytes of every gzip stream.
bool StartsWithGzipMagic(int fd) {
    // pread leaves the descriptor's position at 0, so the first read, plain or through zlib, still
    // gets these two bytes. A file shorter than two bytes counts as plain.
    unsigned char magic[2] = {};
    const ssize_t got = ::pread(fd, magic, sizeof magic, 0);
    return got == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

}  // namespace

TScanFileInput::TScanFileInput(const std::string& path) : FPath(path) {
    FFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (FFd < 0) throw std::system_error(errno, std::generic_category(), path);
    struct stat info {};
    // FFileSize stays 0 when the size is unknown or zero, so progress code must check it before
    // dividing.
    if (::fstat(FFd, &info) == 0 && info.st_size > 0)
        FFileSize = static_cast<uint64_t>(info.st_size);
    if (!StartsWithGzipMagic(FFd)) return;
    // zlib owns the descriptor from here and closes it with gzclose.
    FGzip = ::gzdopen(FFd, "rb");
    // The destructor does not run for a constructor that throws, so the descriptor is closed here.
    if (!FGzip) {
        ::close(FFd);
        FFd = -1;
        throw std::runtime_error(path + ": cannot start reading the gzip data");
    }
    ::gzbuffer(Gz(FGzip), kGzipBuffer);
}

TScanFileInput::~TScanFileInput() {
    if (FGzip)
        ::gzclose(Gz(FGzip));
    else if (FFd >= 0)
        ::close(FFd);
}

size_t TScanFileInput::Read(char* into, size_t max) {
    if (FGzip) {
        // gzread returns an int, so one request is capped at INT_MAX; a larger max just gets a
        // shorter read.
        const int got =
            ::gzread(Gz(FGzip), into, static_cast<unsigned>(std::min<size_t>(max, INT_MAX)));
        int code = Z_OK;
        const char* message = ::gzerror(Gz(FGzip), &code);
        // A stream cut off reads as its end with Z_BUF_ERROR set.
        if (got < 0 || (code != Z_OK && code != Z_STREAM_END))
            throw std::runtime_error(FPath + ": damaged gzip data (" +
                                     (code == Z_ERRNO ? std::string(std::strerror(errno))
                                                      : std::string(message ? message : "")) +
                                     ")");
        return static_cast<size_t>(got);
    }
    while (true) {
        const ssize_t got = ::read(FFd, into, max);
        if (got >= 0) {
            FPlainOffset += static_cast<uint64_t>(got);
            return static_cast<size_t>(got);
        }
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), FPath);
    }
}

uint64_t TScanFileInput::FileOffset() const {
    if (!FGzip) return FPlainOffset;
    // gzoffset gives -1 on failure; as an unsigned number that would be a huge offset, so it
    // becomes 0.
    const z_off_t at = ::gzoffset(Gz(FGzip));
    return at > 0 ? static_cast<uint64_t>(at) : 0;
}

}  // namespace plenova
