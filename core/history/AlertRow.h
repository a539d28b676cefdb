#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/Date.h"
#include "core/health/Resource.h"

namespace lumetry {

// One notification sent, as history keeps it (a row of `alerts`).
struct AlertRow {
    std::optional<std::int64_t> id;  // the store's row id; none until stored
    Date time;                       // when it was sent
    Date started;                    // when the red run began
    Resource resource = Resource::memory;
    std::string message;
    std::optional<std::string> cause;
    std::optional<Date> cleared;  // when the resource left red; none while open
    bool read = false;

    bool operator==(const AlertRow&) const = default;
};

}  // namespace lumetry
