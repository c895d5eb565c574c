// A private temporary folder for the shell tests and small file helpers.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
