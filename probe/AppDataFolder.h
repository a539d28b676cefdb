#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base/DataFolderMove.h"

namespace lumetry {

// The data folder on the real file system.
namespace AppDataFolder {

// The per-user data home: $XDG_DATA_HOME when it is absolute, else
// ~/.local/share of userHome(). Empty only when no home folder can be found
// at all. The one lookup of the program: Qt's own accepts a relative
// $XDG_DATA_HOME and, without $HOME, the root folder.
std::string applicationSupport();

// The user's home folder: $HOME when it is absolute (so tests and sandboxes
// can point it elsewhere), else the password database's entry when that is
// absolute, without a trailing "/"; empty when neither names one.
std::string userHome();
std::string userHome(std::optional<std::string_view> home);

// applicationSupport() with `home` in place of $HOME: the data home of the
// user whose home that is.
std::string applicationSupportFor(std::string_view home);

std::string applicationSupport(std::optional<std::string_view> xdgDataHome, std::optional<std::string_view> home);

// The per-user config home, where the settings file, the autostart entry and
// the names of the main folders are kept: $XDG_CONFIG_HOME when it is
// absolute, else ~/.config of userHome(). The one lookup of the program, as
// applicationSupport() is for the data home.
std::string configHome();
std::string configHomeFor(std::string_view home);
std::string configHome(std::optional<std::string_view> xdgConfigHome, std::optional<std::string_view> home);

// The per-user state home: $XDG_STATE_HOME when it is absolute, else
// ~/.local/state of userHome().
std::string stateHome();
std::string stateHomeFor(std::string_view home);
std::string stateHome(std::optional<std::string_view> xdgStateHome, std::optional<std::string_view> home);

// base + "/Lumetry" (no doubled slash when base ends in one).
std::string url(std::string_view base);
std::string formerUrl(std::string_view base);

// Moves base/Quillfen to base/Lumetry when the former is a folder (links
// followed) and nothing at all exists at the new name (links not followed).
// Never replaces anything, even when a folder appears at the new name
// meanwhile. Throws DataFolderError with the system's description when the
// move itself fails. An empty base has nothing to move.
DataFolderMove migrate(std::string_view base);

// The same with the no-replace rename supplied (returns 0 or an errno value),
// so that a refused move can be shown without special privileges.
using NoReplaceRename = int (*)(const char* from, const char* to);
DataFolderMove migrate(std::string_view base, NoReplaceRename rename);

// Makes base/Lumetry (and any missing parent) readable by the owner only and
// returns its path; an existing data folder of this user is made its alone
// (see OwnerOnly), anything else there is left as it is. Throws
// DataFolderError.
std::string create(std::string_view base);

}  // namespace AppDataFolder

}  // namespace lumetry
