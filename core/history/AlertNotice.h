#pragma once

#include <optional>
#include <string>

#include "core/health/Resource.h"

namespace lumetry {

// One notification sent in a tick.
struct AlertNotice {
    Resource resource = Resource::memory;
    std::string message;               // the resource verdict's headline
    std::optional<std::string> cause;  // leading app's name and value, joined by a space

    bool operator==(const AlertNotice&) const = default;
};

}  // namespace lumetry
