#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/history/HistoryModel.h"
#include "app/section/HistoryUnavailable.h"
#include "core/base/Date.h"
#include "core/history/Calendar.h"
#include "core/history/EpisodeRow.h"
#include "core/history/HistoryRange.h"

namespace lumetry {

// The texts of the history screen, from the model's state.
namespace HistoryScreenText {

// The tray panel says the same once history has stopped.
inline constexpr const char* failureTitle = HistoryUnavailable::title;
inline constexpr const char* failureMessage = HistoryUnavailable::message;

// "15 seconds", "5 minutes", "30 minutes", "2 hours".
std::string bucketText(HistoryRange range);
// "Memory over 24h".
std::string stripName(Resource resource, HistoryRange range);
// The chart card's text while there is nothing to chart.
std::string chartEmptyText(HistoryModel::Phase phase);
// The slow-periods card's text when there are none.
std::string slowEmptyText(HistoryModel::Phase phase, bool hasPoints);

// One row of the slow-periods table.
struct SlowRow {
    std::string type;  // "Memory"
    std::string when;  // "Today, 9:05 – 9:40 pm"
    bool stillHappening = false;
    std::string lasted;                 // "35 min"
    std::string worst;                  // "1.2 GB/s spilled to disk"
    std::optional<std::string> topApp;  // none: "No single app"
    std::optional<std::string> topValue;

    bool operator==(const SlowRow&) const = default;
};
SlowRow slowRow(const EpisodeRow& episode, Date now, const Calendar& calendar);

}  // namespace HistoryScreenText

}  // namespace lumetry
