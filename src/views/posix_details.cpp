/*
 * Formats a record's mode and its owner and group indexes for the lists, and orders records by
 * those indexes. Text and sort key both resolve an index through OwnerIdAt, which may give no id:
 * the text is then empty and the key larger than any id. PermissionsText works from the mode bits
 * alone.
 */
#include "views/posix_details.h"

#include <sys/stat.h>

#include <limits>
#include <optional>

#include "engine/owner_ids.h"
#include "platform/account_names.h"
#include "views/view_source.h"

namespace plenova {

namespace {

QChar TypeLetter(uint16_t mode) {
    // The type is a value in the masked field, not a set of flags: S_IFBLK contains the bit of
    // S_IFDIR, so testing single bits would mix them up.
    switch (mode & S_IFMT) {
        case S_IFDIR:
            return u'd';
        case S_IFLNK:
            return u'l';
        case S_IFCHR:
            return u'c';
        case S_IFBLK:
            return u'b';
        case S_IFIFO:
            return u'p';
        case S_IFSOCK:
            return u's';
        default:
            return u'-';
    }
}

// The execute letter of one class: x, or the special bit's letter (lower
// case with execute, upper case without).
QChar ExecuteLetter(uint16_t mode, uint16_t execute, uint16_t special, char16_t letter) {
    const bool x = mode & execute;
    if (!(mode & special)) return x ? u'x' : u'-';
    return x ? QChar(letter) : QChar(letter).toUpper();
}

QString AccountText(const TNTFS_FILES& store, uint16_t index,
                    std::optional<std::string> (*nameOf)(uint32_t)) {
    const std::optional<uint32_t> id = OwnerIdAt(index);
    if (!id) return {};
    // Names are looked up for local stores only; a lookup without result falls through to the
    // number.
    if (HasLocalPaths(store))
        if (const std::optional<std::string> name = nameOf(*id))
            return QString::fromLocal8Bit(name->data(), qsizetype(name->size()));
    return QString::number(*id);
}

}  // namespace

// Octal mode 0104755 gives "-rwsr-xr-x"; 0104655, set-user-id without the owner's execute bit,
// gives "-rwSr-xr-x".
QString PermissionsText(uint16_t mode) {
    if (mode == 0) return {};
    QString text(10, u'-');
    text[0] = TypeLetter(mode);
    text[1] = (mode & S_IRUSR) ? u'r' : u'-';
    text[2] = (mode & S_IWUSR) ? u'w' : u'-';
    text[3] = ExecuteLetter(mode, S_IXUSR, S_ISUID, u's');
    text[4] = (mode & S_IRGRP) ? u'r' : u'-';
    text[5] = (mode & S_IWGRP) ? u'w' : u'-';
    text[6] = ExecuteLetter(mode, S_IXGRP, S_ISGID, u's');
    text[7] = (mode & S_IROTH) ? u'r' : u'-';
    text[8] = (mode & S_IWOTH) ? u'w' : u'-';
    text[9] = ExecuteLetter(mode, S_IXOTH, S_ISVTX, u't');
    return text;
}

QString OwnerText(const TNTFS_FILES& store, const TMFT_RECORD& r) {
    return AccountText(store, r.OwnerIndex, &UserNameOf);
}

QString GroupText(const TNTFS_FILES& store, const TMFT_RECORD& r) {
    return AccountText(store, r.GroupIndex, &GroupNameOf);
}

// The key needs 64 bits: id 4294967295 keeps its value and a missing id gets 4294967296, which
// would wrap to 0 in 32 bits.
uint64_t OwnerSortKey(uint16_t index) {
    const std::optional<uint32_t> id = OwnerIdAt(index);
    // Past every real number: records without an owner sort last.
    return id ? uint64_t{*id} : uint64_t{std::numeric_limits<uint32_t>::max()} + 1;
}

int CompareOwnerIndexes(uint16_t a, uint16_t b) {
    if (a == b) return 0;
    const uint64_t x = OwnerSortKey(a);
    const uint64_t y = OwnerSortKey(b);
    // Compared rather than subtracted, as a 64-bit difference may not fit an int.
    return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace plenova
