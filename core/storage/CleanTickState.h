#pragma once

namespace lumetry {

// How much of a group the user ticked.
enum class CleanTickState { all, some, none };

}  // namespace lumetry
