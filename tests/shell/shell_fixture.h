// A private temporary folder for the shell tests and small file helpers.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/in_child.h"

namespace plenova::testing {

// A fresh folder under the temporary folder, removed with everything in it.
struct ShellFolder {
    ShellFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plenova-shell-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~ShellFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

// Runs work in a child process with a mount namespace of its own (mounts
// made there vanish with it) and returns its report; "skip" where such a
// namespace cannot be made.
inline std::string InPrivateMounts(const std::function<std::string()>& work) {
    return InChild(false, [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "skip";
        return work();
    });
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text = "x") {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace plenova::testing
