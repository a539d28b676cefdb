#pragma once

#include <optional>
#include <string>

#include "core/health/Resource.h"
#include "core/health/Verdict.h"

namespace lumetry {

// One notification sent in a tick.
struct AlertNotice {
    Resource resource = Resource::memory;
    std::string message;               // the resource verdict's headline
    std::optional<std::string> cause;  // leading app's name and value, joined by a space

    bool operator==(const AlertNotice&) const = default;
};

// The notice for one resource of a verdict; none when the verdict lacks it.
std::optional<AlertNotice> notice(const Verdict& verdict, Resource resource);

}  // namespace lumetry
