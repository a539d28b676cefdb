#pragma once

#include <string>
#include <string_view>

namespace lumetry {

// Text from outside (process names, command lines, file names) shown on one
// line, in a terminal or on screen: a line break would split the row, an
// escape sequence would reach the terminal and a bidirectional control would
// reorder the rest of the line, so every control character (C0, DEL, C1) and
// bidirectional control (marks, embeddings, overrides, isolates) shows as "?".
// Bytes that aren't UTF-8 stay as they are, but those a terminal reading single
// bytes takes for C1 controls (0x9B starts an escape sequence there) show as
// "?" too.
namespace PrintableText {

std::string printable(std::string_view text);

}  // namespace PrintableText

}  // namespace lumetry
