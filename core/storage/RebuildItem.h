#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/PathParts.h"

namespace lumetry {

// A folder that a build or package manager makes again, or a large AI model
// file that can usually be downloaded again.
struct RebuildItem {
    std::string path;
    std::string name;
    std::string relativePath;  // below the owning project's folder, else `name`
    std::uint64_t bytes = 0;
    std::string reason;
    std::optional<std::string> projectName = std::nullopt;

    const std::string& id() const { return path; }

    // The path below `base` when it lies there, else `relativePath`.
    std::string displayPath(std::string_view base) const
    {
        if (const auto rest = PathParts::below(path, base)) return std::string(*rest);
        return relativePath;
    }

    bool operator==(const RebuildItem&) const = default;
};

}  // namespace lumetry
