#pragma once

#include <string>
#include <string_view>

namespace lumetry {

// Text from the system as valid UTF-8: every byte that does not start a
// well-formed sequence becomes U+FFFD.
std::string repairUtf8(std::string_view bytes);

}  // namespace lumetry
