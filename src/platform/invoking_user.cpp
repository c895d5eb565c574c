/*
 * Works out which user a root process acts for and ties root's file writes to what that user owns.
 * Both file functions ask InvokingUser first and return at once without a user. The link check
 * belongs before a write and the change of owner after it, since chown needs the file to exist.
 */
#include "platform/invoking_user.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/output_file.h"

namespace plenova {

std::optional<TInvokingUser> InvokingUser() {
    if (::geteuid() != 0) return std::nullopt;
    const char* text = std::getenv("PKEXEC_UID");
    if (!text) text = std::getenv("SUDO_UID");
    if (!text) return std::nullopt;
    long uid = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, uid);
    // The whole text must be a number: 1000 passes, while an empty text, 1000x, 0 (root itself)
    // and anything above 2147483647 give no user.
    if (error != std::errc() || stop != end || uid <= 0 || uid > 0x7FFFFFFF) return std::nullopt;
    // Without an account entry the group number stays equal to the user number.
    TInvokingUser result{static_cast<uid_t>(uid), static_cast<gid_t>(uid), {}, {}};
    if (const passwd* user = ::getpwuid(result.uid)) {
        result.gid = user->pw_gid;
        result.name = user->pw_name;
        result.home = user->pw_dir;
    }
    return result;
}

namespace {

// The owner of path, or of the folder it would be created in.
std::optional<uid_t> OwnerOfFileOrFolder(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info.st_uid;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) == 0) return info.st_uid;
    return std::nullopt;
}

}  // namespace

void HandToInvokingUser(const std::string& path) {
    const auto user = InvokingUser();
    if (!user) return;
    const std::string file = FinalPathOf(path);
    const std::string folder = std::filesystem::path(file).parent_path().string();
    struct stat info {};
    // The folder's owner decides, not the file's: a file root has just created belongs to root.
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || info.st_uid != user->uid)
        return;
    [[maybe_unused]] const int ignored = ::chown(file.c_str(), user->uid, user->gid);
}

void CheckLinkForInvokingUser(const std::string& path) {
    const auto user = InvokingUser();
    if (!user) return;
    const std::string file = FinalPathOf(path);
    if (file == path) return;
    // An empty optional equals no uid, so a target is also refused when stat fails for both it and
    // its folder.
    if (OwnerOfFileOrFolder(file) != user->uid)
        throw std::runtime_error(path + " is a link to " + file +
                                 ", which is not the user's: not written as root");
}

}  // namespace plenova
