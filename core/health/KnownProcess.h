#pragma once

#include <string>

namespace lumetry {

// A well-known system process in plain language.
struct KnownProcess {
    std::string name;
    std::string explanation;

    bool operator==(const KnownProcess&) const = default;
};

}  // namespace lumetry
