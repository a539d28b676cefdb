#pragma once

namespace lumetry {

// Which file-system layout the path tables describe. `linuxHome` is the home
// folder Lumetry runs in: names compare exactly, because /home/ME and /home/me
// are different folders there. `mac` is a second layout of the same shape
// (Library, names that compare without letter case); its rows live in the
// *MacRows.cpp files and keep the table logic honest about case folding.
enum class PathProfile { mac, linuxHome };

inline constexpr PathProfile currentPathProfile = PathProfile::linuxHome;

constexpr bool foldsCase(PathProfile profile) { return profile == PathProfile::mac; }

}  // namespace lumetry
