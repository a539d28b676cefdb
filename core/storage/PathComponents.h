#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumetry {

// A path as the rules see it: split at "/", with empty and "." pieces
// dropped, so doubled slashes and "./" never change what a path names.
// ".." is kept as a piece so that callers can refuse it.
namespace PathComponents {

using List = std::vector<std::string>;

// With `fold`, every piece is lower-cased (Unicode, locale-free).
List split(std::string_view path, bool fold);

// As `split`, with each ".." taking away the piece before it (none above the
// root), for paths the program itself names, such as the protected extras.
List resolved(std::string_view path, bool fold);

// An absolute path without NUL bytes: the only spelling that a system call
// reads the same way as the rules do.
bool isAbsolute(std::string_view path);

// One component as a path names it: not empty, not "." or "..", without a
// slash or a NUL byte. Only such a name, joined to a path, adds one component.
bool isPlainName(std::string_view name);

bool beginsWith(const List& path, const List& prefix);
bool contains(const List& path, std::string_view piece);

}  // namespace PathComponents
}  // namespace lumetry
