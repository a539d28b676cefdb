#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumetry::LeftoverName {

// The name an item takes in its own folder while it is deleted for good:
// hidden, unlike any name a program would pick (a random tag in it), and
// carrying the item's own name, so whatever a delete that stopped, or was
// killed, leaves there is still known as the item it was.
inline constexpr std::string_view prefix = ".lumetry-deleting-";

// The name for `original` with `tag` (16 hex digits), no longer than a file
// name may be (255 bytes): a long name is cut, at a character boundary.
std::string make(std::string_view original, std::uint64_t tag);

// The item's own name (as far as the name kept it), when `name` is one that
// make() gives; none otherwise.
std::optional<std::string> originalOf(std::string_view name);

// `path` with its last piece named as the item it was, where that piece is a
// leftover's name; else `path` as it is. A leftover is judged as that item.
std::string asItWas(std::string_view path);

// How a leftover is named to the user: by the item it was.
std::string shown(std::string_view original);

}  // namespace lumetry::LeftoverName
