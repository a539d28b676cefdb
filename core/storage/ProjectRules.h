#pragma once

#include <string_view>

namespace lumetry {

// Which directory entries mark a software project. The disk scanner asks for
// every entry it lists, so this is one set lookup and a few suffix tests.
namespace ProjectRules {

bool isMarker(std::string_view name, bool isDirectory);

}  // namespace ProjectRules
}  // namespace lumetry
