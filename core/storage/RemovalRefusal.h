#pragma once

#include <string>

namespace lumetry {

// Why an item may not be removed: a short sentence without a final full stop,
// shown word for word. No refusal is an empty optional, never an empty reason.
struct RemovalRefusal {
    std::string reason;

    bool operator==(const RemovalRefusal&) const = default;
};

}  // namespace lumetry
