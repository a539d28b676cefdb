#pragma once

// Points the data home (and so the Trash) into a test's own folder, and puts
// it back however the test ends.

#include <cstdlib>
#include <optional>
#include <string>

namespace lumetry::testing {

class ScopedDataHome {
public:
    explicit ScopedDataHome(const std::string& path)
    {
        if (const char* old = std::getenv("XDG_DATA_HOME")) previous_ = old;
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (previous_)
            ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace lumetry::testing
