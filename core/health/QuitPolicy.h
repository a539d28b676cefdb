#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/health/AppUsage.h"

namespace lumetry::QuitPolicy {

// Names never quit from here: a Mac's, and the Linux desktop's.
const std::unordered_set<std::string>& macEssentials();
const std::unordered_set<std::string>& linuxEssentials();
// What Lumetry runs with: the Linux desktop's names.
const std::unordered_set<std::string>& essentials();

// Why `app` may not be quit, or nothing when it may.
std::optional<std::string> refusal(const AppUsage& app, std::int32_t ownPID,
                                   const std::unordered_set<std::string>& essentialNames = essentials());

}  // namespace lumetry::QuitPolicy
