/*
 * Answers SQLite's busy callback by sleeping in growing steps until the timeout is used up; once a
 * wait has run out after quit(), later calls return 0 at once.
 */
#include "store/BusyWait.h"

#include "store/SQLiteDatabase.h"

#include <sqlite3.h>

#include <array>

namespace lumetry {

BusyWait::BusyWait() : BusyWait(SQLiteDatabase::busyTimeoutMs) {}

int BusyWait::handle(void* self, int count)
{
    BusyWait& wait = *static_cast<BusyWait*>(self);
    if (wait.quitting_ && wait.spent_) return 0;
    // SQLite's own steps: short sleeps first, then a tenth of a second each.
    static constexpr std::array<int, 12> delays{1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr std::array<int, 12> totals{0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    const auto step = static_cast<std::size_t>(count);
    int delay = step < delays.size() ? delays[step] : delays.back();
    const int prior =
        step < totals.size() ? totals[step] : totals.back() + delay * (count - static_cast<int>(delays.size()) + 1);
    // Trims the last sleep to the time left: with a timeout of 250, count 11 has 228 behind it and
    // sleeps 22; count 12 gets 250 - 328 and gives up.
    if (prior + delay > wait.timeoutMs_) delay = wait.timeoutMs_ - prior;
    if (delay <= 0) {
        ++wait.runOut_;
        if (wait.quitting_) {
            ++wait.runOutSinceQuit_;
            wait.spent_ = true;
        }
        return 0;
    }
    if (wait.quitting_) ++wait.sleptSinceQuit_;
    sqlite3_sleep(delay);
    return 1;
}

}  // namespace lumetry
