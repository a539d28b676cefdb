#pragma once

#include <string>
#include <string_view>

#include "core/base/Utf8.h"

namespace lumetry {

// Text from the system as valid UTF-8 (see Utf8::repaired).
inline std::string repairUtf8(std::string_view bytes) { return Utf8::repaired(bytes); }

}  // namespace lumetry
