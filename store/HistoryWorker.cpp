#include "store/HistoryWorker.h"

#include "core/history/DayRow.h"
#include "core/history/Retention.h"
#include "store/HistoryFailure.h"

namespace lumetry {

HistoryWorker::HistoryWorker(std::string path, Calendar calendar, std::function<Date()> now)
    : path_(std::move(path)),
      calendar_(calendar),
      now_(std::move(now)),
      rollup_(calendar, {}),
      queue_(std::make_unique<SerialQueue>("lumetry-history"))
{}

HistoryWorker::~HistoryWorker() { queue_.reset(); }

HistoryOutcome HistoryWorker::close(const std::exception& error)
{
    store_.reset();
    failure_ = error.what();
    return HistoryOutcome{.failure = failure_};
}

HistoryOutcome HistoryWorker::open()
{
    try {
        store_.emplace(path_);
        const Date now = now_();
        // Slow periods and alerts an earlier run left open end at its last sample.
        if (const std::optional<Date> last = store_->lastSampleTime()) store_->closeDangling(*last);
        const std::string today = DayRow::key(now, calendar_);
        rollup_ = Rollup(calendar_, store_->days(today, today));
        store_->prune(now, Retention::defaultDays);
        lastPrune_ = now;
        return HistoryOutcome{.unread = store_->unreadAlertCount()};
    } catch (const std::exception& error) {
        return close(error);
    }
}

HistoryOutcome HistoryWorker::record(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                                     const std::vector<AlertNotice>& alerted)
{
    if (!store_) return HistoryOutcome{.failure = failure_};
    // The rollup keeps the state it reaches even when writing fails below.
    const RollupOutput output = rollup_.ingest(snapshot, displayed, leads, alerted);
    try {
        if (!output.isEmpty()) store_->write(output);
        if (!lastPrune_ || snapshot.timestamp - *lastPrune_ >= Retention::pruneEvery) {
            store_->prune(snapshot.timestamp, Retention::defaultDays);
            lastPrune_ = snapshot.timestamp;
        }
        std::optional<std::int64_t> unread;
        if (!output.alerts.empty()) unread = store_->unreadAlertCount();
        return HistoryOutcome{.wrote = !output.isEmpty(), .unread = unread};
    } catch (const std::exception& error) {
        return close(error);
    }
}

void HistoryWorker::logClean(const std::string& rules, std::uint64_t bytesDeleted, std::uint64_t bytesTrashed,
                             std::int64_t items)
{
    if (!store_) return;
    try {
        store_->logClean(now_(), rules, bytesDeleted, bytesTrashed, items);
    } catch (const std::exception&) {
        // A lost log line is not worth closing history for.
    }
}

void HistoryWorker::markAllAlertsRead()
{
    if (!store_) return;
    try {
        store_->markAllAlertsRead();
    } catch (const std::exception&) {
        // The marks come back next time; history stays open.
    }
}

HistoryStore& HistoryWorker::openStore()
{
    if (!store_) throw HistoryFailure(failure_.value_or("History isn't open"));
    return *store_;
}

void HistoryWorker::clearAll()
{
    openStore().clearAll();
    rollup_ = Rollup(calendar_, {});
}

}  // namespace lumetry
