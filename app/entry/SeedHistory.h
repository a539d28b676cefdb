#pragma once

#include "core/health/Date.h"
#include "core/health/Snapshot.h"
#include "core/history/Calendar.h"
#include "core/history/DayRow.h"
#include "store/HistoryStore.h"

#include <iosfwd>
#include <set>
#include <string>
#include <vector>

namespace lumetry {

// "--seed-history PATH": fills a scratch history database with one synthetic
// day of five-second readings and two weeks of day totals. Runs before any
// window exists and writes through HistoryStore directly.
namespace SeedHistory {

// Exit status: 0 done, 1 a store error, 2 refused.
int run(const std::string& path);

// What `run` takes from the machine, given explicitly in tests.
struct Setup {
    std::string realHistoryFile;  // the application's own history, never seeded
    Date now;
    Calendar calendar;
    std::ostream* out;
    std::ostream* err;
    // Data homes (XDG_DATA_HOME, ~/.local/share and the like): nothing inside
    // the data folder of any of them is ever seeded or wiped.
    std::vector<std::string> dataHomes = {};
};
int run(const std::string& path, const Setup& setup);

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

}  // namespace SeedHistory

}  // namespace lumetry
