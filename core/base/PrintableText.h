#pragma once

#include <string>
#include <string_view>

namespace lumetry {

// Text from outside (process names, command lines, file names) shown on one
// line, in a terminal or on screen: a line break would split the row and an
// escape sequence would reach the terminal, so every control character (C0,
// DEL, C1) shows as "?". Other bytes stay as they are.
namespace PrintableText {

std::string printable(std::string_view text);

}  // namespace PrintableText

}  // namespace lumetry
