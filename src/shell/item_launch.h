// Opening what a scan found with the desktop's programs: a program started
// from an argument vector (never a shell string) in a folder given by its
// bytes, and a file handed over as a file:// URI that percent-encodes its
// exact bytes, so "a\xFF" never becomes "a?" (another file) and a name
// starting with "-" is never read as an option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plenova {

// "file://" and the path with every byte but the unreserved characters of
// URIs and "/" written as %XX.
std::string FileUri(std::string_view path);

// An item is a path of this machine (bytes, starting with "/") or the
// address of an item on a portable device ("mtp://…", which file managers
// open through gvfs).
bool IsDeviceItem(std::string_view item);
// The item as a URI: a path as FileUri writes it, an address as it is.
std::string ItemUri(std::string_view item);

// Whether opening the file could run it: an executable file (any x bit, an
// ELF image, a "#!" script), a desktop launcher (.desktop) or an AppImage.
// Such files are shown in their folder instead of opened.
bool MayRunWhenOpened(const std::string& path);

// Starts argv[0] (looked up on PATH) with argv in folder and leaves it
// running; a thread of its own collects its exit. Empty when it started,
// else the reason.
std::string StartProgram(const std::vector<std::string>& argv, const std::string& folder);

struct TProgramRun {
    int exitCode;        // -1 when it did not start or did not exit normally
    std::string errors;  // what it wrote to standard error, or why it did not start
};

// Runs the program (as StartProgram starts it: as the desktop user when this
// process runs as root for one) and waits for it to end.
TProgramRun RunProgram(const std::vector<std::string>& argv);

// xdg-open with the item's URI, started in the file's folder (a device
// item's in this process's). Empty when it started, else the reason.
std::string OpenWithDesktop(const std::string& path);

}  // namespace plenova
