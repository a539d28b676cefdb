#pragma once

#include <string>
#include <string_view>

namespace lumetry {

// Text from outside (process names, command lines, file names) written to a
// terminal: a line break would split the row and an escape sequence would
// reach the terminal, so every control character (C0, DEL, C1) shows as "?".
namespace TerminalText {

std::string printable(std::string_view text);

}  // namespace TerminalText

}  // namespace lumetry
