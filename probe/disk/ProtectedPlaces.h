#pragma once

#include <string>
#include <vector>

#include "core/storage/RemovalRules.h"

namespace lumetry {

// What no removal of this program may take, as one judge of the removal
// rules: the delete list asks it when an item is added, and the trasher
// again right before the move or delete.
namespace ProtectedPlaces {

// The rules for `home` with the places their tables name, those below the
// data home in use (`dataHome`: its Trash, its keyrings and this program's
// data folders, wherever $XDG_DATA_HOME puts it) and `extras`, each also at
// its real spelling where a link leads elsewhere: a dotfile manager may have
// made ~/.local, the data home or any of them a link.
RemovalRules::Judge judge(const std::string& home, std::vector<std::string> extras, const std::string& dataHome);

// `path` with every link resolved; empty when that fails.
std::string realPath(const std::string& path);

// `path` with every link resolved; itself when that fails.
std::string resolvedOr(const std::string& path);

}  // namespace ProtectedPlaces

}  // namespace lumetry
