#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumetry::PathSearch {

// Markers searched for byte for byte in paths.
std::string_view appMarker();        // ".app/"
std::string_view pythonFramework();  // "/Python.framework/"

// Byte offset of the first occurrence of `marker` in `text`; none for an
// empty marker or one longer than the text.
std::optional<std::size_t> firstIndex(std::string_view marker, std::string_view text);

// The same text as valid UTF-8, malformed sequences replaced by U+FFFD.
std::string native(std::string_view text);

}  // namespace lumetry::PathSearch
