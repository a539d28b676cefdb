#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/LinkedFile.h"
#include "core/storage/SeenItem.h"

namespace lumetry {

// One folder or file the quick clean would remove; identified by `path`.
struct CleanItem {
    std::string path;
    std::string name;
    // What removing it gives back: its allocated bytes, a file with names
    // outside it not counted.
    std::uint64_t bytes = 0;
    // What the plan found there; the clean takes only that.
    std::optional<SeenItem> seen = std::nullopt;
    // The files it names whose other names all lie in other items of
    // the plan: they come back only with those items.
    std::vector<LinkedFile> linked = {};
    // Every file in it also had a name outside it: alone it gives back only
    // its folders.
    bool allLinked = false;

    const std::string& id() const { return path; }
    bool operator==(const CleanItem&) const = default;
};

}  // namespace lumetry
