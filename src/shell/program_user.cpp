/*
 * Works out the user that the desktop's programs start as and what they are given. ProgramUser
 * turns the invoking user into ids, groups and an environment, or gives nullopt when there is
 * none. The environment is a filtered copy of this process's with the user's values appended; the
 * runtime folder and the bus are added only when stat finds them owned by that user.
 */
#include "shell/program_user.h"

#include <grp.h>
#include <sys/stat.h>

#include <cstring>
#include <string_view>

extern char** environ;

namespace plenova {

namespace {

std::string RuntimeFolderOf(uid_t uid) {
    return "/run/user/" + std::to_string(uid);
}

std::string_view NameOf(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

bool LeftOutForUser(std::string_view name) {
    // Dropped whether or not a new value follows: a user without a bus must not end up with the
    // address this process has.
    static constexpr std::string_view kReplaced[] = {
        "HOME", "USER", "LOGNAME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "PKEXEC_UID"};
    for (std::string_view replaced : kReplaced)
        if (name == replaced) return true;
    return name.substr(0, 5) == "SUDO_";
}

std::vector<gid_t> GroupsOf(const TInvokingUser& user) {
    if (user.name.empty()) return {user.gid};
    int count = 32;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // When the array is too small, getgrouplist fails and puts the needed number in count, so a
    // user in 40 groups takes a second round with 40 places.
    while (::getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0)
        groups.resize(size_t(count));
    groups.resize(size_t(count));
    return groups;
}

}  // namespace

std::string SessionBusOf(uid_t uid) {
    const std::string socket = RuntimeFolderOf(uid) + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != uid)
        return {};
    return "unix:path=" + socket;
}

std::vector<std::string> EnvironmentForUser(const TInvokingUser& user, const char* const* current) {
    std::vector<std::string> environment;
    // current may be null; otherwise a null pointer has to end it, as in environ.
    for (; current && *current; ++current)
        if (!LeftOutForUser(NameOf(*current))) environment.emplace_back(*current);
    if (!user.home.empty()) environment.push_back("HOME=" + user.home);
    if (!user.name.empty()) {
        environment.push_back("USER=" + user.name);
        environment.push_back("LOGNAME=" + user.name);
    }
    struct stat info {};
    const std::string runtime = RuntimeFolderOf(user.uid);
    if (::stat(runtime.c_str(), &info) == 0 && info.st_uid == user.uid)
        environment.push_back("XDG_RUNTIME_DIR=" + runtime);
    if (const std::string bus = SessionBusOf(user.uid); !bus.empty())
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
    return environment;
}

std::optional<TProgramUser> ProgramUser() {
    const std::optional<TInvokingUser> user = InvokingUser();
    if (!user) return std::nullopt;
    return TProgramUser{user->uid, user->gid, GroupsOf(*user), EnvironmentForUser(*user, environ)};
}

}  // namespace plenova
