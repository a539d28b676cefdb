#pragma once

#include <string>
#include <string_view>

namespace lumetry {

// A file's kind in a few words, from its name alone: "Video", "PDF", or for
// an unknown extension "TXT file".
namespace FileKind {

// A path works too; only its last component counts.
std::string describe(std::string_view name);

// The text after the last "." of the last component, as std::filesystem
// gives it: a name that starts with its only dot (".bashrc") has none. A
// view into `name`.
std::string_view extension(std::string_view name);

}  // namespace FileKind
}  // namespace lumetry
