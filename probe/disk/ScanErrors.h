#pragma once

#include <exception>

namespace lumetry {

// The scan root could not be examined (missing, or a parent refused).
class ScanRootMissing : public std::exception {
public:
    const char* what() const noexcept override
    {
        return "The file couldn\u2019t be opened because it doesn\u2019t exist.";
    }
};

// The caller cancelled the scan; no partial tree is returned.
class ScanCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The scan was cancelled."; }
};

}  // namespace lumetry
