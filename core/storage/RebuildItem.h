#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
    std::string displayPath(std::string_view base) const {
        if (path.size() > base.size() + 1 && path.starts_with(base) && path[base.size()] == '/') {
            return path.substr(base.size() + 1);
        }
        return relativePath;
    }

    bool operator==(const RebuildItem&) const = default;
};

}  // namespace lumetry
