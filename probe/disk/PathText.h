#pragma once

#include <string>
#include <string_view>

namespace lumetry {

// Small text rules for paths the disk tools store and show.
namespace PathText {

// Whether the bytes are well-formed UTF-8 (a name that is not can't be
// stored as text or shown, and is never made a node or a removal target).
bool isUtf8(std::string_view bytes);

// The last non-empty "/"-separated component, or "/" when there is none.
std::string lastComponent(std::string_view path);

// The folder holding an absolute path: all before the last "/", or "/" when
// that is nothing.
std::string parentOf(std::string_view path);

// All after the last "/" (empty when the path ends in one), or the whole
// path when it has none.
std::string baseOf(std::string_view path);

}  // namespace PathText

}  // namespace lumetry
