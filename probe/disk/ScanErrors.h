#pragma once

#include <exception>
#include <string>

namespace lumetry {

// The scan root could not be examined (missing, or a parent refused).
class ScanRootMissing : public std::exception {
public:
    const char* what() const noexcept override
    {
        return "The file couldn\u2019t be opened because it doesn\u2019t exist.";
    }
};

// The scan root is a folder that can't be read; the text is the system's.
class ScanRootUnreadable : public std::exception {
public:
    explicit ScanRootUnreadable(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// The caller cancelled the scan; no partial tree is returned.
class ScanCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The scan was cancelled."; }
};

}  // namespace lumetry
