// A process that runs as root for a desktop user (after pkexec or sudo)
// starts the desktop's programs as that user: a file manager or an editor
// running as root in the user's session would let any click change any file,
// and files it creates in the user's home would belong to root.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/invoking_user.h"

namespace plenova {

struct TProgramUser {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;             // the user's supplementary groups
    std::vector<std::string> environment;  // NAME=value entries
};

// The user programs start as; nullopt when they start as this process.
std::optional<TProgramUser> ProgramUser();

// The environment of this process made the user's: HOME, USER, LOGNAME, the
// runtime folder and the session bus of that user; the display variables
// kept; the markers of the elevation (PKEXEC_UID, SUDO_*) left out.
std::vector<std::string> EnvironmentForUser(const TInvokingUser& user, const char* const* current);

// "unix:path=/run/user/<uid>/bus" when that socket exists; empty otherwise.
std::string SessionBusOf(uid_t uid);

}  // namespace plenova
