#pragma once

#include <string>
#include <string_view>

namespace lumetry {

// A file's kind in a few words, from its name alone: "Video", "PDF", or for
// an unknown extension "TXT file".
namespace FileKind {

// A path works too; only its last component counts.
std::string describe(std::string_view name);

}  // namespace FileKind
}  // namespace lumetry
