#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumetry {

// The one spelling the removal rules compare: the home folder, the homes in
// use, every place they keep and every item they are asked about are brought
// to it, so no answer depends on how HOME, an XDG variable or an item is
// written (through a linked /home, with "..", "//" or a trailing "/").
namespace PathSpelling {

// `path` with every link, ".", ".." and doubled slash in the folders above
// its last name resolved; the last name itself is not followed, so a link is
// still judged as a link. What doesn't exist yet is resolved as far as it
// exists and the rest kept as written (a ".." there takes away the name
// before it). None when the path isn't absolute, holds a NUL byte, or a
// folder on the way can't be looked at (no permission, a loop of links).
std::optional<std::string> of(std::string_view path);

// The same with the last name followed too: where the path leads.
std::optional<std::string> followed(std::string_view path);

// Whether reaching `path`, its last name included, follows no link inside
// `home` (a followed spelling) and none that leads inside it from elsewhere;
// the links that lead to the home itself or above it (a linked /home) don't
// count. False when it can't be told.
bool reachedWithoutLinks(std::string_view path, std::string_view home);

}  // namespace PathSpelling

}  // namespace lumetry
