#pragma once

#include "core/base/Date.h"
#include "core/history/Calendar.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace lumetry {

class HistoryStore;

// "--seed-history PATH": fills a scratch history database with the sample
// history (SampleHistory): one synthetic day of five-second readings and two
// weeks of day totals. Runs before any window exists and writes through
// HistoryStore directly.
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
    // What goes into the file from `start`, a day before now; empty, the
    // sample history. Tests of where and whether it writes give less.
    std::function<void(HistoryStore&, Date start, const Calendar&)> fill = {};
};
int run(const std::string& path, const Setup& setup);

}  // namespace SeedHistory

}  // namespace lumetry
