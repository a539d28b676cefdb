#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/history/HistoryModel.h"
#include "core/base/Date.h"
#include "core/health/Health.h"
#include "core/history/Calendar.h"

namespace lumetry {

// What the history inspector shows for the model's picked moment.
namespace HistoryInspectorContent {

enum class Body { prompt, nothingRecorded, reading, apps, noDetail };

struct AppLine {
    std::string appID;
    std::string name;
    std::optional<std::string> bundleIdentifier;
    std::string value;  // "10.6 GB", "24%"

    bool operator==(const AppLine&) const = default;
};

struct Content {
    Body body = Body::prompt;
    std::string heading;               // "Today, 5:26 pm"; empty for the prompt
    std::optional<std::string> badge;  // "Memory: slowing your computer"
    std::optional<Health> badgeHealth;
    std::vector<AppLine> memory;
    std::vector<AppLine> cpu;

    bool operator==(const Content&) const = default;
};

inline constexpr const char* promptTitle = "Pick a moment";
inline constexpr const char* promptMessage = "Click the strips or the chart to see which apps were busiest then.";
inline constexpr const char* memoryTitle = "Using the most memory";
inline constexpr const char* cpuTitle = "Using the most CPU";
// The note under a body, or none for the prompt.
std::optional<std::string> note(Body body);

Content of(const HistoryModel& model, Date now, const Calendar& calendar);

}  // namespace HistoryInspectorContent

}  // namespace lumetry
