#pragma once

#include <string>

namespace lumetry {

// The system's own text for an errno value ("No such file or directory").
std::string systemErrorText(int error);

}  // namespace lumetry
