// A folder's entries read with getdents64 straight into a buffer: no second
// descriptor and no stream, so listing many folders costs little more than
// the system calls themselves.
#pragma once

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace plenova {

inline bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

// Calls each(name, type) for every entry of the open folder but "." and
// "..", type as getdents gives it (DT_DIR, DT_UNKNOWN, ...). False when a
// read failed (errno says why).
template <class Each>
bool ForEachDirectoryEntry(int fd, std::vector<char>& buffer, Each each) {
    struct Dirent64 {
        uint64_t ino;
        int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
    };
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        for (long at = 0; at < got;) {
            const auto* d = reinterpret_cast<const Dirent64*>(buffer.data() + at);
            at += d->reclen;
            if (!IsDotOrDotDot(d->name)) each(d->name, d->type);
        }
    }
}

}  // namespace plenova
