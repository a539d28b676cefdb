#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumetry {

// What one step on the history queue hands to the main thread.
struct HistoryOutcome {
    bool wrote = false;                  // rows were written
    std::optional<std::int64_t> unread;  // a fresh unread-alert count
    std::optional<std::string> failure;  // a failure text to publish

    bool operator==(const HistoryOutcome&) const = default;
};

}  // namespace lumetry
