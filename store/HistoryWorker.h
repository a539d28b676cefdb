#pragma once

#include "core/base/Date.h"
#include "core/health/Snapshot.h"
#include "core/history/AlertNotice.h"
#include "core/history/Calendar.h"
#include "core/history/DayTally.h"
#include "core/history/DisplayedHealth.h"
#include "core/history/Rollup.h"
#include "probe/SerialWorker.h"
#include "store/BusyWait.h"
#include "store/HistoryOutcome.h"
#include "store/HistoryStore.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumetry {

// The recorder's half on the history queue: the store, the rollup, the time of
// the last prune and the queue's copy of the failure text. Every method but the
// constructor and `async` runs on the queue.
//
// Another program holding the file (a backup, a VACUUM, sqlite3) past the busy
// timeout closes nothing: an open it kept back is asked again with the next
// tick or read, rows it kept out go in with the next write, and a day whose
// stored rows it kept back waits for them. Only `patience` tries in a row
// close history. A lock of someone else's, where no process of this user
// holds one, closes it at once, saying whose: nothing of theirs is waited for.
class HistoryWorker {
public:
    HistoryWorker(std::string path, Calendar calendar, std::function<Date()> now, std::size_t patience,
                  std::shared_ptr<BusyWait> busyWait);
    // Runs what is still queued, then what a busy or locked file kept back
    // goes in if the file answers now, then stops the queue. A file still
    // held is waited for once: after the first busy timeout runs out, the
    // rest try it without waiting.
    ~HistoryWorker();

    void async(std::function<void()> task)
    {
        queue_->run([task = std::move(task)](const SerialWorker::Job&) { task(); });
    }

    HistoryOutcome open();
    // Opens the file again when it was busy or locked so far; nothing while
    // history is open or closed.
    HistoryOutcome openIfWaiting();
    HistoryOutcome record(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                          const std::vector<AlertNotice>& alerted);
    // Both ask a file held at open again first, as a tick does, and return
    // what that opening brought.
    HistoryOutcome logClean(const std::string& rules, std::uint64_t bytesDeleted, std::uint64_t bytesTrashed,
                            std::int64_t items);
    HistoryOutcome markAllAlertsRead();
    // Throws HistoryFailure when history is closed, or the store's error.
    void clearAll();
    // The open store, or throws HistoryFailure with the text that closed it.
    HistoryStore& openStore();

private:
    HistoryOutcome close(const std::exception& error);
    // Hands the rollup the stored rows of the days it enters without holding
    // them, so their totals go on from what is stored. A day whose rows a
    // busy or locked database keeps back is postponed and asked again at the
    // next tick; its rows are not written before then. False when a day
    // waits: the file is held or not open yet.
    bool resumeDays(Date time);
    // Writes what waits, oldest first; each output goes in whole or not at all.
    void writePending(bool& wrote, bool& newAlerts);
    // At quit: the postponed days with their stored rows and whatever waits
    // to be written, if the file answers within one busy timeout.
    void keepWhatWaits();

    std::string path_;
    Calendar calendar_;
    std::function<Date()> now_;
    std::optional<HistoryStore> store_;
    Rollup rollup_;
    std::optional<Date> lastPrune_;
    std::optional<std::string> failure_;
    std::size_t patience_;
    std::shared_ptr<BusyWait> busyWait_;
    // Tries in a row that found the file busy or locked at open.
    std::size_t openTries_ = 0;
    // Ticks went into the rollup: an open that comes later keeps it.
    bool recorded_ = false;
    // Outputs a busy or locked database kept out, written before the next one.
    std::deque<RollupOutput> pending_;
    // Alerts went in while a count failed: count again at the next tick.
    bool recount_ = false;
    // Ticks in a row that couldn't read a day's stored rows.
    std::size_t postponedTicks_ = 0;
    // Last, so it stops before the state its tasks use goes away.
    std::unique_ptr<SerialWorker> queue_;
};

}  // namespace lumetry
