// The desktop's own programs for what a user wants to do with an item: a
// terminal in its folder, the file manager showing it. Programs start from
// argument vectors in folders given by their bytes.
#pragma once

#include <string>
#include <vector>

namespace plenova {

// The terminal programs to try, in order: $TERMINAL (split into words, no
// shell involved), x-terminal-emulator, then the common terminals.
std::vector<std::vector<std::string>> TerminalCandidates(const char* terminalVariable);

// The first program of the vector found on PATH (or the path itself when it
// has a "/"); empty when there is none.
std::string FindOnPath(const std::string& program);

// Starts the first terminal found in folder. Empty when one started; else
// "No terminal program found. Set TERMINAL." or why it did not start.
std::string OpenTerminalIn(const std::string& folder);

// This program's own executable; empty when the system does not say.
std::string OwnExecutable();

// The folders the items are in (a folder item is its own folder), each
// once, in the items' order.
std::vector<std::string> FoldersOfItems(const std::vector<std::string>& paths,
                                        const std::vector<bool>& isFolder);

}  // namespace plenova
