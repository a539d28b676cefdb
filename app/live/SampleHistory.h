#pragma once

#include "core/base/Date.h"
#include "core/health/Snapshot.h"
#include "core/history/Calendar.h"
#include "core/history/DayRow.h"
#include "store/HistoryStore.h"

#include <set>
#include <string>
#include <vector>

namespace lumetry {

// The sample history: one synthetic day of five-second readings, with a
// memory slow period and a gap, and two weeks of day totals before it. The
// "--seed-history" mode writes it and the Monitor's fixture shows a stretch
// of it.
namespace SampleHistory {

// The whole sample history, written in one transaction: the day from `start`
// (`record`) and the day totals before it (`writeEarlierDays`).
void seed(HistoryStore& store, Date start, const Calendar& calendar);
// Replays the synthetic day from `start` through the live logic into the store;
// returns the day keys of every day row it wrote.
std::set<std::string> record(HistoryStore& store, Date start, const Calendar& calendar);
// Day rows for the days before the timeline, up to fourteen days in all.
void writeEarlierDays(HistoryStore& store, const std::set<std::string>& timelineDays, const Calendar& calendar);

// The synthetic reading of five-second slot `slot` (0 to 17,279) stamped `time`;
// the same slot always gives the same values.
Snapshot snapshot(int slot, Date time);
// Five rows, in resource order, for the day `offset` days before the timeline.
std::vector<DayRow> dayRows(const std::string& day, int offset);

}  // namespace SampleHistory

}  // namespace lumetry
