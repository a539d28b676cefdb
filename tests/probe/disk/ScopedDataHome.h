#pragma once

// Points the data home (and so the Trash), or another XDG home, into a
// test's own folder, or unsets it, and puts it back however the test ends.

#include <cstdlib>
#include <optional>
#include <string>

namespace lumetry::testing {

class ScopedXdgHome {
public:
    // `variable` is XDG_DATA_HOME, XDG_CONFIG_HOME or XDG_STATE_HOME; no
    // path unsets it, so the home is at its usual spot.
    ScopedXdgHome(const char* variable, const std::optional<std::string>& path) : variable_(variable)
    {
        if (const char* old = std::getenv(variable)) previous_ = old;
        if (path)
            ::setenv(variable, path->c_str(), 1);
        else
            ::unsetenv(variable);
    }
    ~ScopedXdgHome()
    {
        if (previous_)
            ::setenv(variable_.c_str(), previous_->c_str(), 1);
        else
            ::unsetenv(variable_.c_str());
    }
    ScopedXdgHome(const ScopedXdgHome&) = delete;
    ScopedXdgHome& operator=(const ScopedXdgHome&) = delete;

private:
    std::string variable_;
    std::optional<std::string> previous_;
};

class ScopedDataHome : public ScopedXdgHome {
public:
    explicit ScopedDataHome(const std::string& path) : ScopedXdgHome("XDG_DATA_HOME", path) {}
};

}  // namespace lumetry::testing
