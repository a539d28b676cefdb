#pragma once

#include <string>
#include <string_view>

namespace lumetry {

// Lower case by the Unicode rules of no particular language, locale-free;
// ASCII takes a fast path.
std::string lowerCase(std::string_view text);

}  // namespace lumetry
