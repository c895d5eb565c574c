/*
 * Finds programs, starts a terminal and works out which folders a set of items lies in.
 * OpenTerminalIn walks the argument vectors of TerminalCandidates, tests the first word of each
 * with FindOnPath and hands the first hit, with its arguments, to StartProgram.
 */
#include "shell/desktop_programs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unordered_set>

#include "shell/item_launch.h"

namespace plenova {

namespace {

const char* const kCommonTerminals[] = {
    "gnome-terminal", "konsole",   "xfce4-terminal", "mate-terminal", "lxterminal", "tilix",
    "kitty",          "alacritty", "foot",           "terminator",    "xterm"};

}  // namespace

std::vector<std::vector<std::string>> TerminalCandidates(const char* terminalVariable) {
    std::vector<std::vector<std::string>> candidates;
    if (terminalVariable) {
        std::istringstream words(terminalVariable);
        std::vector<std::string> argv;
        for (std::string word; words >> word;)
            argv.push_back(word);
        if (!argv.empty()) candidates.push_back(argv);
    }
    // The fallbacks follow even when the variable is set, so a $TERMINAL that is not installed
    // still leaves others to try.
    candidates.push_back({"x-terminal-emulator"});
    for (const char* terminal : kCommonTerminals)
        candidates.push_back({terminal});
    return candidates;
}

std::string FindOnPath(const std::string& program) {
    if (program.empty()) return {};
    // A name with a slash is tested as it stands and never looked up on PATH, as in a shell.
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH entry stands for the current folder, so "::" in the list makes the
        // candidate "./program".
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string OpenTerminalIn(const std::string& folder) {
    // The search ends at the first candidate found: when that one fails to start, its reason is
    // returned and the later ones are not tried.
    for (const std::vector<std::string>& argv : TerminalCandidates(std::getenv("TERMINAL")))
        if (!FindOnPath(argv.front()).empty()) return StartProgram(argv, folder);
    return "No terminal program found. Set TERMINAL.";
}

std::string OwnExecutable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

std::vector<std::string> FoldersOfItems(const std::vector<std::string>& paths,
                                        const std::vector<bool>& isFolder) {
    std::vector<std::string> folders;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string folder = paths[i];
        // An item without a flag, when isFolder is shorter than paths, counts as a file.
        if (i >= isFolder.size() || !isFolder[i]) {
            const size_t slash = folder.rfind('/');
            // "/a/b.txt" gives "/a"; "/b.txt" gives "/", as cutting at position 0 would leave an
            // empty name.
            folder = slash == 0 || slash == std::string::npos ? std::string("/")
                                                              : folder.substr(0, slash);
        }
        if (seen.insert(folder).second) folders.push_back(std::move(folder));
    }
    return folders;
}

}  // namespace plenova
