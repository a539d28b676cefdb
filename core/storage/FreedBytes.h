#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/storage/CleanItem.h"
#include "core/storage/LinkedFile.h"

namespace lumetry {

// What removing a set of quick-clean items gives back: each item's own bytes,
// and a file that several of them name once, only when the set holds every
// name of it. The one sum behind every figure the quick clean shows.
class FreedBytes {
public:
    void add(const CleanItem& item) { add(item.bytes, item.linked); }
    // An item by its own bytes and the linked files it names.
    void add(std::uint64_t ownBytes, const std::vector<LinkedFile>& linked);

    std::uint64_t bytes() const;
    // What these items give back beyond `part` of them: what the moves to the
    // Trash add once the deletions are done. Never below zero, though a
    // file's names may have changed between two items' measurements.
    std::uint64_t bytesBeyond(const FreedBytes& part) const;
    // Whether the items added hold every name of `file`.
    bool holdsEveryName(const LinkedFile& file) const;

private:
    struct Names {
        std::uint64_t inside = 0;
        std::uint32_t links = 0;
        std::uint64_t bytes = 0;
    };
    std::uint64_t own_ = 0;
    std::map<std::pair<std::uint64_t, std::uint64_t>, Names> linked_;
};

}  // namespace lumetry
