#pragma once

namespace lumetry {

// Which file-system layout the path tables describe. The `mac` tables are the
// original rows, kept verbatim; `linuxHome` has the same shape for a Linux
// home folder and is what this build uses. On `mac` folder names compare
// without letter case (the volume ignores it); on `linuxHome` they compare
// exactly, because /home/ME and /home/me are different folders there.
enum class PathProfile { mac, linuxHome };

#if defined(__APPLE__)
inline constexpr PathProfile currentPathProfile = PathProfile::mac;
#else
inline constexpr PathProfile currentPathProfile = PathProfile::linuxHome;
#endif

constexpr bool foldsCase(PathProfile profile) { return profile == PathProfile::mac; }

}  // namespace lumetry
