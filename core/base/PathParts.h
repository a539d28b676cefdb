#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetry::PathParts {

// The pieces between slashes, with empty and "." pieces dropped, so doubled
// slashes and "./" never change what a path names. ".." stays a piece for
// callers to refuse or resolve.
std::vector<std::string_view> pieces(std::string_view path);

// The last piece, trailing slashes ignored: "/a/b/" -> "b". The root ("/",
// "//") is "/"; an empty path has no name.
std::string_view fileName(std::string_view path);

// The path of the folder holding fileName(path), without a trailing slash:
// "/a/b/" -> "/a", "/a" -> "/", "/" -> "/". A relative path of one piece has
// none: "".
std::string_view parent(std::string_view path);

// What follows `folder` and a slash in `path`, when `path` lies inside it:
// ("/a/b/c", "/a") -> "b/c". None for the folder itself or a path outside
// ("/ab" is not inside "/a"). The folder's trailing slashes are ignored, so
// "/" holds every other absolute path. Spellings are compared as they are.
std::optional<std::string_view> below(std::string_view path, std::string_view folder);

// `path` spelled under `to` when it is `from` or lies inside it, else as it
// is: ("/real/me/x", "/real/me", "/home/me") -> "/home/me/x".
std::string rerooted(std::string_view path, std::string_view from, std::string_view to);

// `name` inside `folder`, with one slash between: "/a" and "/" give "/a/x"
// and "/x"; an empty folder is the root.
std::string child(std::string_view folder, std::string_view name);

// The absolute path as "/" and its pieces joined by single slashes, no
// trailing one: "//a/./b/" -> "/a/b". ".." is kept, since only the file
// system knows what it leads to.
std::string normalised(std::string_view path);

// `path` as the user reads it: "~" for the home folder, "~/…" inside it, else as given.
std::string tilde(std::string_view path, std::string_view home);

}  // namespace lumetry::PathParts
