#pragma once

#include "core/base/Date.h"
#include "core/health/Snapshot.h"
#include "core/history/AlertNotice.h"
#include "core/history/Calendar.h"
#include "core/history/DayTally.h"
#include "core/history/DisplayedHealth.h"
#include "core/history/Rollup.h"
#include "probe/SerialWorker.h"
#include "store/HistoryOutcome.h"
#include "store/HistoryStore.h"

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
class HistoryWorker {
public:
    HistoryWorker(std::string path, Calendar calendar, std::function<Date()> now);
    // Runs what is still queued, then stops the queue.
    ~HistoryWorker();

    void async(std::function<void()> task)
    {
        queue_->run([task = std::move(task)](const SerialWorker::Job&) { task(); });
    }

    HistoryOutcome open();
    HistoryOutcome record(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                          const std::vector<AlertNotice>& alerted);
    void logClean(const std::string& rules, std::uint64_t bytesDeleted, std::uint64_t bytesTrashed, std::int64_t items);
    void markAllAlertsRead();
    // Throws HistoryFailure when history is closed, or the store's error.
    void clearAll();
    // The open store, or throws HistoryFailure with the text that closed it.
    HistoryStore& openStore();

private:
    HistoryOutcome close(const std::exception& error);
    // Hands the rollup the stored rows of the days it enters without holding
    // them, so their totals go on from what is stored. A day whose rows a
    // busy or locked database keeps back is postponed and asked again at the
    // next tick; its rows are not written before then.
    void resumeDays(Date time);
    // Writes what waits, oldest first; each output goes in whole or not at all.
    void writePending(bool& wrote, bool& newAlerts);

    std::string path_;
    Calendar calendar_;
    std::function<Date()> now_;
    std::optional<HistoryStore> store_;
    Rollup rollup_;
    std::optional<Date> lastPrune_;
    std::optional<std::string> failure_;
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
