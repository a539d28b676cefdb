#pragma once

#include <optional>
#include <string>

#include "core/storage/CleanSource.h"
#include "core/storage/RunningSet.h"

namespace lumetry {

// Whether a quick-clean source, or one entry of it, must be left alone
// because a tool or app that uses it is running.
namespace CleanerRunning {

// The reason ("npm is running", "Xcode is open"), or none when it may go.
// `child` is the entry's name as written on disk; none for the whole source.
std::optional<std::string> pause(const CleanSource& source, const std::optional<std::string>& child,
                                 const RunningSet& running);

// The reason ("firefox is running") when a process holds something at `path`
// or inside it, or none. `path` is compared as written, so the caller passes
// it with links resolved, as the system reports open files.
std::optional<std::string> inUse(const std::string& path, const RunningSet& running);

}  // namespace CleanerRunning
}  // namespace lumetry
