#pragma once

#include <string>

namespace lumetry {

// Where the Linux readers look; tests point these at fixture trees.
struct SystemRoots {
    std::string proc = "/proc";
    std::string sys = "/sys";
    // The start-up volume, for its free and total space.
    std::string volume = "/";
};

}  // namespace lumetry
