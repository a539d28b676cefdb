#pragma once

#include <string>
#include <string_view>

namespace lumetry {

// Text from outside (process names, command lines, file names) shown on one
// line, in a terminal or on screen: a line break would split the row, an
// escape sequence would reach the terminal and a bidirectional control would
// reorder the rest of the line, so every control character (C0, DEL, C1), line
// or paragraph separator (U+2028, U+2029) and bidirectional control (marks,
// embeddings, overrides, isolates) shows as "?". What isn't UTF-8 shows as
// U+FFFD, as Utf8::repaired makes it, so the output is UTF-8 whatever came in.
namespace PrintableText {

std::string printable(std::string_view text);

}  // namespace PrintableText

}  // namespace lumetry
