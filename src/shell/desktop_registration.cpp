/*
 * Builds the files that make a desktop offer an executable, and writes, refreshes or removes them
 * below a data folder. FilesFor is the common source: Register compares its contents with the
 * disk, RemoveOurs goes by its paths, and StartsExecutable looks for its command lines in what is
 * installed. A file that could be read is replaced or removed only when IsOurs recognises it.
 * Failures travel as exceptions up to UpdateFileManagerMenus, which turns them into a text; an
 * empty text means success throughout the calls above it.
 */
#include "shell/desktop_registration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

#include "platform/invoking_user.h"
#include "platform/output_file.h"
#include "shell/desktop_programs.h"
#include "shell/item_launch.h"
#include "shell/plenova_icon.h"
#include "shell/program_user.h"

namespace plenova {

namespace {

namespace fs = std::filesystem;

// What marks a file as ours: a key of our own in key files, a comment in
// scripts and XML.
constexpr std::string_view kKeyMark = "X-Plenova-Registered=true\n";
// Stands inside an XML comment, where two hyphens in a row are forbidden, and in a one-line shell
// comment, so it must hold no line break. Files already installed are recognised by this exact
// text: changing it would make them look like someone else's.
constexpr std::string_view kCommentMark =
    "Registered by Plenova; \"plenova -uninstall\" removes it.";

// The desktop entry claims this type and MimeDefinition defines it; both have to use the same name
// for *.mft files to reach the entry.
constexpr std::string_view kMimeType = "application/x-plenova-mft";

struct TRegistrationFile {
    std::string path;     // relative to the data folder
    std::string content;  // empty: this file cannot start this executable
    mode_t mode;
    // Whether the file starts the executable at all (the icon and the MIME
    // type only go with the entries).
    bool startsProgram;
};

// Walks the text one UTF-8 sequence at a time. Empty text passes; line feeds and tabs fail as
// control characters, which matters because a line feed would end the Exec line early.
bool ValidUtf8WithoutControls(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4
        // is 14, so three. A continuation byte in first place, such as 0x80, matches no case and
        // gives 0.
        const size_t length = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        // A sequence cut off by the end of the text is refused here, before the loop below would
        // read past it.
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Backslashes of a key file's string value: read back as one backslash.
std::string KeyFileString(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// nameLine is a whole line with its line feed, since the next key is appended directly to it. exec
// must already be quoted and escaped, as DesktopExecArgument returns it.
std::string DesktopEntry(const std::string& exec, const std::string& nameLine) {
    return "[Desktop Entry]\n"
           "Type=Application\n" +
           nameLine +
           "GenericName=Disk Usage Analyser\n"
           "Comment=See what takes the space on drives, folders and MFT dumps\n"
           "Exec=" +
           exec +
           " %f\n"
           "Icon=plenova\n"
           "Terminal=false\n"
           "Categories=Qt;System;Filesystem;\n"
           "Keywords=disk;space;usage;size;treemap;MFT;\n"
           "MimeType=" +
           std::string(kMimeType) + ";\n" + std::string(kKeyMark);
}

// The mark stands before the action's group header, so it belongs to the main group and not to the
// action.
std::string KdeServiceMenu(const std::string& exec) {
    return "[Desktop Entry]\n"
           "Type=Service\n"
           "ServiceTypes=KonqPopupMenu/Plugin\n"
           "MimeType=inode/directory;\n"
           "Actions=plenova;\n" +
           std::string(kKeyMark) +
           "\n[Desktop Action plenova]\n"
           "Name=Plenova\n"
           "Icon=plenova\n"
           "Exec=" +
           exec + " %f\n";
}

// Nemo and Caja split Exec as a shell would and put their own quoted
// paths in for the % codes.
std::string NemoAction(const std::string& shellExec, bool background) {
    // The background form is for a click with nothing selected and passes the folder shown (%P);
    // the other passes the selected folders (%F). The shell word is escaped once more for the key
    // file: the '\'' that stands for a quote in a path is written as '\\''.
    return "[Nemo Action]\n"
           "Name=Plenova\n"
           "Comment=Show what takes the space here\n"
           "Icon-Name=plenova\n"
           "Exec=" +
           KeyFileString(shellExec) + (background ? " %P\n" : " %F\n") +
           (background ? "Selection=None\nExtensions=any;\n" : "Selection=s\nExtensions=dir;\n") +
           std::string(kKeyMark);
}

std::string CajaAction(const std::string& shellExec) {
    return "[Desktop Entry]\n"
           "Type=Action\n"
           "Name=Plenova\n"
           "Icon=plenova\n"
           "Profiles=folders;\n" +
           std::string(kKeyMark) +
           "\n[X-Action-Profile folders]\n"
           "MimeTypes=inode/directory;\n"
           "Exec=" +
           KeyFileString(shellExec) + " %f\n";
}

// Nautilus starts its scripts in the folder shown, with the selected names
// relative to it: each is made absolute, so that a name starting with "-"
// is never read as an option; with nothing selected, the folder itself.
std::string NautilusScript(const std::string& shellExec) {
    // The for loop fixes its list at the start, so the arguments can be rebuilt meanwhile: each
    // round drops the first and appends its absolute form. In /home/u, the arguments a and /b
    // become /b and /home/u/a, then /home/u/a and /b, in the old order again.
    return "#!/bin/sh\n"
           "# " +
           std::string(kCommentMark) +
           "\n"
           "[ $# -eq 0 ] && set -- \"$PWD\"\n"
           "for item do\n"
           "  shift\n"
           "  case $item in /*) set -- \"$@\" \"$item\" ;; *) set -- \"$@\" \"$PWD/$item\" ;; "
           "esac\n"
           "done\n"
           "exec " +
           shellExec + " \"$@\"\n";
}

std::string MimeDefinition() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- " +
           std::string(kCommentMark) +
           " -->\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           std::string(kMimeType) +
           "\">\n"
           "    <comment>Plenova MFT dump</comment>\n"
           "    <sub-class-of type=\"application/octet-stream\"/>\n"
           "    <glob pattern=\"*.mft\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// Every file of the registration for this executable. Entries a format
// cannot hold (a path that is no UTF-8, a "%" where a file manager reads
// codes) are left out: those file managers do not offer Plenova.
std::vector<TRegistrationFile> FilesFor(const std::string& executable) {
    const std::optional<std::string> exec = DesktopExecArgument(executable);
    const std::string shellExec = ShellWord(executable);
    const bool shellExecFits = exec.has_value() && executable.find('%') == std::string::npos;
    // Both arguments are evaluated before the choice is made, so the contents are built even when
    // they do not fit; hence value_or("") below instead of a plain dereference.
    auto when = [](bool fits, std::string content) { return fits ? content : std::string(); };
    // The Nautilus script has no condition, because single quotes in a shell script can hold
    // whatever bytes a path has. The MIME type and the icon do not contain the path at all.
    return {
        {"applications/plenova.desktop",
         when(exec.has_value(), DesktopEntry(exec.value_or(""), "Name=Plenova\n")), 0644, true},
        {"kio/servicemenus/plenova.desktop",
         when(exec.has_value(), KdeServiceMenu(exec.value_or(""))), 0755, true},
        {"nemo/actions/plenova.nemo_action", when(shellExecFits, NemoAction(shellExec, false)),
         0644, true},
        {"nemo/actions/plenova-here.nemo_action", when(shellExecFits, NemoAction(shellExec, true)),
         0644, true},
        {"file-manager/actions/plenova.desktop", when(shellExecFits, CajaAction(shellExec)), 0644,
         true},
        {"nautilus/scripts/Plenova", NautilusScript(shellExec), 0755, true},
        {"mime/packages/plenova-mft.xml", MimeDefinition(), 0644, false},
        {"icons/hicolor/scalable/apps/plenova.svg", std::string(kPlenovaIconSvg), 0644, false},
    };
}

// An existing empty file gives an empty string, not nullopt. Register therefore sees a file
// without a mark and leaves it alone, while a missing one is written.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The icon carries no mark that this code adds, so it is recognised by being identical to the
// built-in one; an edited icon counts as the user's.
bool IsOurs(const std::string& content) {
    return content.find(kKeyMark) != std::string::npos ||
           content.find(kCommentMark) != std::string::npos || content == kPlenovaIconSvg;
}

// A Name the user gave our desktop entry stays.
std::string NameLineOf(const std::string& entry) {
    // The leading line feed keeps "GenericName=" from matching. For "[Desktop Entry]\nName=X\n"
    // start is 15 and end is 22, so the 7 characters "Name=X\n" are returned, line feed included.
    const size_t start = entry.find("\nName=");
    if (start == std::string::npos) return "Name=Plenova\n";
    const size_t end = entry.find('\n', start + 1);
    return entry.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

void CreateFolders(const fs::path& folder) {
    std::error_code error;
    // A folder that already exists is no error here.
    fs::create_directories(folder, error);
    if (error) throw std::system_error(error, folder.string());
}

void WriteWhole(const fs::path& path, const std::string& content, mode_t mode) {
    CreateFolders(path.parent_path());
    TOutputFile out(path.string(), TOutputFile::TOptions{mode});
    out.Write(content);
    ::fchmod(out.Fd(), mode);  // the umask must not take a script's x bit
    // Comes after the mode is set, so that the file has its final permissions by the time it is
    // completed.
    out.Commit();
}

void Remove(const fs::path& path) {
    // A file that is already gone counts as removed; other failures are thrown and end the whole
    // change.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw std::system_error(errno, std::generic_category(), path.string());
}

// Writes what differs; true when something changed.
bool Register(const TRegistrationPlaces& places) {
    bool changed = false;
    for (TRegistrationFile& file : FilesFor(places.executable)) {
        const fs::path path = fs::path(places.dataHome) / file.path;
        const std::optional<std::string> old = ReadFile(path);
        if (old && !IsOurs(*old)) continue;  // the user's own file wins
        // This format cannot hold the current path. An entry of ours from an earlier registration
        // is removed, as it would go on starting the earlier path.
        if (file.content.empty()) {
            if (old) Remove(path), changed = true;
            continue;
        }
        // Has to follow the empty check: this entry has content only when DesktopExecArgument
        // returned a value, so the dereference relies on it.
        if (old && file.path == "applications/plenova.desktop")
            file.content = DesktopEntry(*DesktopExecArgument(places.executable), NameLineOf(*old));
        // Skipping equal content makes a repeated registration report no change, which spares the
        // cache update.
        if (old == file.content) continue;
        WriteWhole(path, file.content, file.mode);
        changed = true;
    }
    return changed;
}

// An entry "starts this executable" when it holds the very Exec text that
// registering this executable writes.
bool StartsExecutable(const std::string& content, const std::string& executable) {
    for (const TRegistrationFile& file : FilesFor(executable)) {
        if (!file.startsProgram || file.content.empty()) continue;
        // Key files hold the command in "Exec=", the Nautilus script in a line starting with
        // lower-case "exec ". Each entry with startsProgram set must contain one of the two, or
        // the positions below mean nothing.
        const size_t exec = file.content.find("\nExec=");
        const size_t execLine = exec != std::string::npos ? exec : file.content.find("\nexec ");
        const size_t end = file.content.find('\n', execLine + 1);
        // The line is taken with the line feeds on both sides, so only a complete line matches: an
        // entry whose command has a further argument after %f is not counted as this executable's.
        const std::string line = file.content.substr(execLine, end - execLine + 1);
        if (content.find(line) != std::string::npos) return true;
    }
    return false;
}

// Works in two passes, entries first, because whether the MIME type and the icon may go depends on
// what the first pass leaves. Only the paths of the files matter for removal, so entries whose
// content is empty for this executable are handled too.
bool RemoveOurs(const TRegistrationPlaces& places, bool onlyThisExecutable) {
    bool changed = false;
    bool entriesLeft = false;
    const std::vector<TRegistrationFile> files = FilesFor(places.executable);
    for (const TRegistrationFile& file : files) {
        if (!file.startsProgram) continue;
        const fs::path path = fs::path(places.dataHome) / file.path;
        const std::optional<std::string> old = ReadFile(path);
        if (!old || !IsOurs(*old)) continue;
        // Example: with two copies installed and the entries rewritten by the second, removing the
        // first one's own entries finds other Exec lines, keeps them and sets entriesLeft.
        if (onlyThisExecutable && !StartsExecutable(*old, places.executable)) {
            entriesLeft = true;
            continue;
        }
        Remove(path);
        changed = true;
    }
    if (entriesLeft) return changed;  // the type and the icon serve another copy's entries
    for (const TRegistrationFile& file : files) {
        if (file.startsProgram) continue;
        const fs::path path = fs::path(places.dataHome) / file.path;
        const std::optional<std::string> old = ReadFile(path);
        if (old && IsOurs(*old)) Remove(path), changed = true;
    }
    return changed;
}

// The desktop's caches of MIME types and desktop entries, where the tools
// that build them exist.
void UpdateDesktopCaches(const std::string& dataHome) {
    // update-mime-database is given the mime folder and reads the definitions in its packages
    // folder. The results of both tools are not looked at: a cache that was not rebuilt does not
    // turn a finished change into a failure.
    const std::string mime = dataHome + "/mime";
    if (!FindOnPath("update-mime-database").empty() && fs::is_directory(mime + "/packages"))
        RunProgram({"update-mime-database", mime});
    const std::string applications = dataHome + "/applications";
    if (!FindOnPath("update-desktop-database").empty() && fs::is_directory(applications))
        RunProgram({"update-desktop-database", applications});
}

// These words are passed on the command line to the program started as the desktop user and read
// back by RegistrationChangeNamed, so both ends must agree on them.
const char* ChangeArgument(TRegistrationChange change) {
    switch (change) {
        case TRegistrationChange::Register:
            return "register";
        case TRegistrationChange::Remove:
            return "remove";
        case TRegistrationChange::RemoveOwnEntries:
            return "own";
    }
    return "";
}

}  // namespace

// Escapes in two layers, undone in reverse by the reader: first the quoting of the Exec argument,
// then the key file's own backslashes. A $ becomes \$ and then \\$, a single backslash ends up as
// four, and % is doubled so that it is not read as a code such as %f.
std::optional<std::string> DesktopExecArgument(std::string_view path) {
    if (!ValidUtf8WithoutControls(path)) return std::nullopt;
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return KeyFileString(quoted);
}

// Nothing is special inside single quotes except the quote itself, which closes the word, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellWord(std::string_view path) {
    std::string word = "'";
    for (char c : path) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + "'";
}

std::vector<std::string> RegistrationFiles() {
    std::vector<std::string> paths;
    // The executable is only an argument FilesFor needs; the paths collected here are the same for
    // every executable.
    for (const TRegistrationFile& file : FilesFor("/usr/bin/plenova"))
        paths.push_back(file.path);
    return paths;
}

TRegistrationPlaces RegistrationPlacesOfThisProcess() {
    TRegistrationPlaces places;
    places.executable = OwnExecutable();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Only an absolute path is accepted, as the XDG rules ask; a relative or empty value falls
    // back to HOME. When neither fits, dataHome stays empty and UpdateFileManagerMenus answers "no
    // home folder".
    if (dataHome && dataHome[0] == '/')
        places.dataHome = dataHome;
    else if (home && home[0] == '/')
        places.dataHome = std::string(home) + "/.local/share";
    return places;
}

std::string UpdateFileManagerMenus(TRegistrationChange change, const TRegistrationPlaces& places) {
    if (places.dataHome.empty()) return "no home folder";
    if (places.executable.empty()) return "the program's own path is unknown";
    try {
        const bool changed =
            change == TRegistrationChange::Register
                ? Register(places)
                : RemoveOurs(places, change == TRegistrationChange::RemoveOwnEntries);
        // An exception from the line above skips this, so after a change that failed halfway the
        // caches are not rebuilt.
        if (changed) UpdateDesktopCaches(places.dataHome);
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::string UpdateFileManagerMenusOfDesktopUser(TRegistrationChange change,
                                                const TRegistrationPlaces& places) {
    // Root for a desktop user writes nothing into that user's home itself:
    // the program, started as the user, makes the change in the user's own
    // data folder.
    if (InvokingUser()) {
        // Of places only the executable is used on this path; dataHome is not handed over to the
        // started program.
        const TProgramRun run =
            RunProgram({places.executable, "-filemanagermenus", ChangeArgument(change)});
        if (run.exitCode == 0) return {};
        // Trailing line feeds are cut before the test for emptiness. A failed run that printed
        // nothing needs the fixed text, since returning an empty one would report success.
        std::string reason = run.errors;
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        return reason.empty() ? "the change as the desktop user failed" : reason;
    }
    return UpdateFileManagerMenus(change, places);
}

bool RegisterExplorerMenu(bool on, std::string* reason) {
    const std::string failure = UpdateFileManagerMenusOfDesktopUser(
        on ? TRegistrationChange::Register : TRegistrationChange::Remove,
        RegistrationPlacesOfThisProcess());
    // Set on success as well, to an empty text, so a reason left from an earlier call does not
    // linger.
    if (reason) *reason = failure;
    return failure.empty();
}

// The inverse of ChangeArgument, matching exactly and with case. A new kind of change has to be
// added to this list as well, or its word is not recognised.
std::optional<TRegistrationChange> RegistrationChangeNamed(std::string_view name) {
    for (TRegistrationChange change : {TRegistrationChange::Register, TRegistrationChange::Remove,
                                       TRegistrationChange::RemoveOwnEntries})
        if (name == ChangeArgument(change)) return change;
    return std::nullopt;
}

}  // namespace plenova
