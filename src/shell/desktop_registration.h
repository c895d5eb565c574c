// Plenova offered by the desktop, per user and without root: a desktop
// entry that opens MFT dumps (never folders: Plenova must not become the
// desktop's folder handler), the MIME type of *.mft, the icon, and an entry
// "Plenova" in the folder menus of the common file managers (KDE's service
// menus, Nemo's actions, Nautilus' scripts, Caja's actions). Every file is
// marked as Plenova's, written whole or not at all, and left alone when it
// is someone else's; which program opens folders or files is never changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenova {

struct TRegistrationPlaces {
    std::string dataHome;    // the user's XDG data folder
    std::string executable;  // the program the entries start
};

// The data folder of the user the desktop belongs to ($XDG_DATA_HOME, else
// ~/.local/share) and this program's own executable.
TRegistrationPlaces RegistrationPlacesOfThisProcess();

enum class TRegistrationChange {
    Register,          // write every entry (again: a moved program is followed)
    Remove,            // remove every file of ours
    RemoveOwnEntries,  // remove only the entries that start this executable
};

// Applies the change; the desktop's caches are brought up to date when
// something changed. Empty when it succeeded, else the reason. Stops at the
// first failure: what was done stays done.
std::string UpdateFileManagerMenus(TRegistrationChange change, const TRegistrationPlaces& places);

// As UpdateFileManagerMenus for the desktop's user: when this process runs
// as root for a user, the change is made by places.executable started as
// that user in that user's data folder, so that nothing in the user's home
// becomes root's.
std::string UpdateFileManagerMenusOfDesktopUser(TRegistrationChange change,
                                                const TRegistrationPlaces& places);

// The change a maintenance call names: "register", "remove" or "own".
std::optional<TRegistrationChange> RegistrationChangeNamed(std::string_view name);

// Register or Remove for the desktop's user: true when it succeeded.
bool RegisterExplorerMenu(bool on, std::string* reason = nullptr);

// The path as one argument of a desktop entry's Exec key, quoted and
// escaped by the Desktop Entry rules (a blank, quote, $, `, \ and %
// survive the launcher's parsing); nullopt when a desktop entry cannot hold
// it (not UTF-8, or a control character).
std::optional<std::string> DesktopExecArgument(std::string_view path);

// The path as one word for a POSIX shell: in single quotes.
std::string ShellWord(std::string_view path);

// The files of the registration, relative to the data folder.
std::vector<std::string> RegistrationFiles();

}  // namespace plenova
