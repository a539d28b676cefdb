#pragma once

#include <atomic>
#include <cstddef>

namespace lumetry {

// How the connections of one owner wait for a file another program holds (a
// backup, `sqlite3 FILE 'BEGIN EXCLUSIVE'`): each statement up to the busy
// timeout, as SQLite's own handler waits, until the owner quits. From then on
// the first wait that runs out is the last: later statements try the file
// once without waiting, so a quit waits about one busy timeout in all, not one
// for each statement still queued.
class BusyWait {
public:
    // Waits up to SQLite's busy timeout (SQLiteDatabase::busyTimeoutMs).
    BusyWait();
    // Waits up to `timeoutMs` instead: tests of what a wait leads to need not sit out seconds.
    explicit BusyWait(int timeoutMs) : timeoutMs_(timeoutMs) {}

    // Any thread.
    void quit() { quitting_ = true; }
    // Waits that ran the whole busy timeout out, in all and since quit().
    std::size_t runOut() const { return runOut_; }
    std::size_t runOutSinceQuit() const { return runOutSinceQuit_; }
    // Sleeps taken since quit() before trying the file again.
    std::size_t sleptSinceQuit() const { return sleptSinceQuit_; }

    // SQLite's busy handler: `self` is the BusyWait, `count` the calls before
    // this one for the same lock. Nonzero to wait and try again.
    static int handle(void* self, int count);

private:
    const int timeoutMs_;
    std::atomic<bool> quitting_ = false;
    std::atomic<bool> spent_ = false;
    std::atomic<std::size_t> runOut_ = 0;
    std::atomic<std::size_t> runOutSinceQuit_ = 0;
    std::atomic<std::size_t> sleptSinceQuit_ = 0;
};

}  // namespace lumetry
