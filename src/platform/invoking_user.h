// The user who started a root process through pkexec or sudo. Files that
// such a process writes into that user's folders (the configuration) are
// handed back to the user, so that the next normal run can write them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace plenova {

struct TInvokingUser {
    uid_t uid;
    gid_t gid;
    std::string name;  // empty when the account database does not know the number
    std::string home;  // likewise
};

// Only for a process running as root with PKEXEC_UID (or SUDO_UID) naming
// another user; nullopt otherwise.
std::optional<TInvokingUser> InvokingUser();

// Gives path (the file its links lead to) to the invoking user when the
// folder it lies in belongs to that user; does nothing otherwise. Errors are
// ignored: the file stays readable, only its owner is left as it is.
void HandToInvokingUser(const std::string& path);

// Root writing for a user follows a link at path only to that user's file
// (or, for a new file, into that user's folder): a link to a system file
// must not make root replace it. Throws std::runtime_error naming the link
// otherwise; does nothing when no other user invoked the process.
void CheckLinkForInvokingUser(const std::string& path);

}  // namespace plenova
