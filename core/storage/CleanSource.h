#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumetry {

// Where one quick-clean group finds its items, and when it holds back.
struct CleanSource {
    std::string path;                                 // relative to home, no leading or trailing "/"
    std::optional<std::string> title = std::nullopt;  // a whole-folder item's name
    bool eachChild = false;                           // every entry inside is an item of its own
    std::optional<int> olderThanDays = std::nullopt;  // entries modified at least this long ago
    std::vector<std::string> tools = {};              // paused while a process of this name runs
    std::vector<std::string> bundleIDs = {};          // paused while one of these apps runs
    std::vector<std::string> excludeChildren = {};    // lower-case names never offered

    bool operator==(const CleanSource&) const = default;
};

}  // namespace lumetry
