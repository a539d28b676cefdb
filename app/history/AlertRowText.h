#pragma once

#include <optional>
#include <string>

#include "app/section/HistoryUnavailable.h"
#include "core/base/Date.h"
#include "core/history/AlertRow.h"
#include "core/history/Calendar.h"

namespace lumetry {

// The texts of one row of the alerts list.
namespace AlertRowText {

inline constexpr const char* failureTitle = HistoryUnavailable::title;
inline constexpr const char* failureMessage =
    "Lumetry can't open its history file, so alerts aren't kept. Monitor and the tray still work.";
inline constexpr const char* emptyTitle = "No alerts yet";
inline constexpr const char* emptyMessage =
    "Lumetry tells you when something stays red for two minutes. Each notification it sends will be listed here.";
inline constexpr const char* subtitle = "Every notification Lumetry has sent";
// A copy that doesn't send notifications still records each alert; it says
// what the list holds and why nothing popped up.
inline constexpr const char* unsentSubtitle =
    "Every alert Lumetry has recorded. This copy doesn't send notifications: only the installed application does.";
inline constexpr const char* unsentEmptyMessage =
    "Lumetry records an alert when something stays red for two minutes. Each one will be listed here.";

struct Texts {
    std::string time;  // "9:05 pm"
    std::string type;  // "Memory"
    std::string message;
    std::optional<std::string> causeName;
    std::optional<std::string> causeValue;
    std::string lasted;                // "12 min"
    std::optional<std::string> ended;  // "Ended 9:17 pm"; none: still happening

    bool operator==(const Texts&) const = default;
};

Texts of(const AlertRow& row, Date now, const Calendar& calendar);

}  // namespace AlertRowText

}  // namespace lumetry
