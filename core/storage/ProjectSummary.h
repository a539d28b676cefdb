#pragma once

#include <string>

namespace lumetry {

// One recognised software project.
struct ProjectSummary {
    std::string path;
    std::string name;
    std::string label;  // "JavaScript project", "Rust project", ...

    bool operator==(const ProjectSummary&) const = default;
};

}  // namespace lumetry
