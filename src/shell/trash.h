// Moving files and folders to the Trash by the freedesktop.org Trash
// standard that desktops share, on the exact bytes of their paths: the home
// trash when the item lies on its file system, else the trash at the top of
// the item's own file system ($topdir/.Trash/$uid when $topdir/.Trash is a
// sticky folder and no link, else $topdir/.Trash-$uid). An item is only
// ever renamed into a trash: never copied across file systems, never
// deleted when no trash can take it.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

namespace plenova {

// Whose trash: the user's number and group, and the data folder the home
// trash lies in ($XDG_DATA_HOME, else $HOME/.local/share).
struct TTrashUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string dataHome;
};

// The user this process runs as, from its environment.
TTrashUser CurrentTrashUser();
// Another user (a root process working for a desktop user): the data
// folder under that user's home from the password database.
TTrashUser TrashUserFor(uid_t uid, gid_t gid);

enum class TTrashOutcome {
    Trashed,
    NotFound,  // nothing at the path (any more)
    NoTrash,   // no trash can take it here: reason says why; the item is untouched
};

struct TTrashResult {
    TTrashOutcome outcome = TTrashOutcome::NoTrash;
    std::string trashedAs;  // the item's name in the trash's files folder
    std::string reason;     // for NotFound and NoTrash
};

// Moves the item at path (absolute, bytes) into the user's trash, with its
// .trashinfo written first (created exclusively, so two programs never take
// the same name; a clash gets the name "NAME.2", "NAME.3", ...). A trash
// folder created for another user (a root process working for a desktop
// user) is given to that user. now is the deletion date written.
TTrashResult MoveToTrash(const std::string& path, const TTrashUser& user,
                         std::time_t now = std::time(nullptr));

// A path as the .trashinfo's Path key holds it: every byte but the
// unreserved characters of URIs and "/" written as %XX.
std::string TrashInfoPathText(std::string_view path);

}  // namespace plenova
