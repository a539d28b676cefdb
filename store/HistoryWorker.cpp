#include "store/HistoryWorker.h"

#include "core/history/DayRow.h"
#include "core/history/Retention.h"
#include "store/HistoryFailure.h"
#include "store/HistoryFile.h"
#include "store/HistoryStoreError.h"
#include "store/SQLiteError.h"

namespace lumetry {

HistoryWorker::HistoryWorker(std::string path, Calendar calendar, std::function<Date()> now, std::size_t patience,
                             std::shared_ptr<BusyWait> busyWait)
    : path_(std::move(path)),
      calendar_(calendar),
      now_(std::move(now)),
      rollup_(calendar, {}),
      patience_(patience),
      busyWait_(busyWait ? std::move(busyWait) : std::make_shared<BusyWait>()),
      // The recorder posts its own answers; what was handed in is still written at quit.
      // Not lowered in priority: a screen's read waits here with someone
      // looking at "Reading history…", and on a busy machine a lowered queue
      // took seconds for a day's rows. Recording a tick takes milliseconds.
      queue_(std::make_unique<SerialWorker>("lumetry-history", nullptr, SerialWorker::AtExit::finish))
{}

HistoryWorker::~HistoryWorker()
{
    busyWait_->quit();
    async([this] { keepWhatWaits(); });
    queue_.reset();
}

HistoryOutcome HistoryWorker::close(const std::exception& error)
{
    store_.reset();
    pending_.clear();
    failure_ = error.what();
    return HistoryOutcome{.failure = failure_};
}

HistoryOutcome HistoryWorker::open()
{
    try {
        store_.emplace(path_, busyWait_);
        const Date now = now_();
        // Slow periods and alerts an earlier run left open end at its last sample.
        if (const std::optional<Date> last = store_->lastSampleTime()) store_->closeDangling(*last);
        // Ticks taken while the file was held stay in the rollup: the days they
        // entered were postponed and are resumed from their stored rows.
        if (!recorded_) {
            const std::string today = DayRow::key(now, calendar_);
            rollup_ = Rollup(calendar_, store_->days(today, today));
        }
        store_->prune(now, Retention::defaultDays);
        lastPrune_ = now;
        const std::int64_t unread = store_->unreadAlertCount();
        openTries_ = 0;
        return HistoryOutcome{.unread = unread};
    } catch (const SQLiteError& error) {
        if (const std::optional<std::string> theirs = HistoryFile::lockedBySomeoneElse(path_))
            return close(HistoryStoreError(*theirs));
        // Another connection (a backup, a VACUUM) holding the file past the busy
        // timeout: the next tick tries again instead of closing history for the run.
        if (!error.isBusy() || ++openTries_ > patience_) return close(error);
        store_.reset();
        return HistoryOutcome{};
    } catch (const std::exception& error) {
        return close(error);
    }
}

HistoryOutcome HistoryWorker::openIfWaiting()
{
    if (store_ || failure_) return HistoryOutcome{};
    return open();
}

HistoryOutcome HistoryWorker::record(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                                     const std::vector<AlertNotice>& alerted)
{
    if (failure_) return HistoryOutcome{.failure = failure_};
    const HistoryOutcome opened = openIfWaiting();
    if (opened.failure) return opened;
    bool resumed = true;
    try {
        resumed = resumeDays(snapshot.timestamp);
    } catch (const std::exception& error) {
        return close(error);
    }
    // The rollup keeps the state it reaches even when writing fails below;
    // its rows wait until they are written, so a later tick never writes
    // around a gap and a day's or period's latest row still comes last.
    RollupOutput output = rollup_.ingest(snapshot, displayed, leads, alerted);
    recorded_ = true;
    if (!output.isEmpty()) pending_.push_back(std::move(output));
    // Still held: the rows wait for a tick that finds the file free, which a
    // write now would only wait out the busy timeout again to learn.
    if (!store_ || !resumed) return HistoryOutcome{.unread = opened.unread};
    bool wrote = false;
    try {
        writePending(wrote, recount_);
        if (!lastPrune_ || snapshot.timestamp - *lastPrune_ >= Retention::pruneEvery) {
            store_->prune(snapshot.timestamp, Retention::defaultDays);
            lastPrune_ = snapshot.timestamp;
        }
        std::optional<std::int64_t> unread = opened.unread;
        if (recount_) {
            unread = store_->unreadAlertCount();
            recount_ = false;
        }
        return HistoryOutcome{.wrote = wrote, .unread = unread};
    } catch (const SQLiteError& error) {
        if (const std::optional<std::string> theirs = HistoryFile::lockedBySomeoneElse(path_))
            return close(HistoryStoreError(*theirs));
        if (!error.isBusy() || pending_.size() > patience_) return close(error);
        return HistoryOutcome{.wrote = wrote, .unread = opened.unread};
    } catch (const std::exception& error) {
        return close(error);
    }
}

bool HistoryWorker::resumeDays(Date time)
{
    const std::vector<std::string> days = rollup_.daysToResume(time);
    std::size_t i = 0;
    // Until the file opens no day's rows can be read: every day waits.
    for (; i < days.size() && store_; ++i) {
        std::vector<DayRow> stored;
        try {
            stored = store_->days(days[i], days[i]);
        } catch (const SQLiteError& error) {
            if (std::optional<std::string> theirs = HistoryFile::lockedBySomeoneElse(path_))
                throw HistoryStoreError(*theirs);
            if (!error.isBusy() || ++postponedTicks_ > patience_) throw;
            break;
        }
        // A day that ended while it waited: its rows go in before this tick's.
        RollupOutput late{.days = rollup_.resumeDay(days[i], stored)};
        if (!late.isEmpty()) pending_.push_back(std::move(late));
    }
    if (i == days.size()) {
        postponedTicks_ = 0;
        return true;
    }
    // Asked again at the next tick; the rest wait with it rather than each
    // wait out the busy timeout.
    for (; i < days.size(); ++i) rollup_.postponeDay(days[i]);
    return false;
}

void HistoryWorker::writePending(bool& wrote, bool& newAlerts)
{
    while (!pending_.empty()) {
        store_->write(pending_.front());
        wrote = true;
        newAlerts = newAlerts || !pending_.front().alerts.empty();
        pending_.pop_front();
    }
}

void HistoryWorker::keepWhatWaits()
{
    if (failure_ || !recorded_) return;
    openIfWaiting();
    if (!store_) return;
    try {
        for (const std::string& day : rollup_.postponedDays()) {
            const std::vector<DayRow> stored = store_->days(day, day);
            // The day under way would be written as its next minute closes,
            // which no tick of this run brings now.
            std::vector<DayRow> rows = rollup_.resumeDay(day, stored);
            if (rows.empty()) rows = rollup_.dayRows(day);
            pending_.push_back(RollupOutput{.days = std::move(rows)});
        }
        bool wrote = false, newAlerts = false;
        writePending(wrote, newAlerts);
    } catch (const std::exception&) {
        // Still held: waiting longer would hold up the quit.
    }
}

HistoryOutcome HistoryWorker::logClean(const std::string& rules, std::uint64_t bytesDeleted, std::uint64_t bytesTrashed,
                                       std::int64_t items)
{
    const HistoryOutcome opened = openIfWaiting();
    if (!store_) return opened;
    try {
        store_->logClean(now_(), rules, bytesDeleted, bytesTrashed, items);
    } catch (const std::exception&) {
        // A lost log line is not worth closing history for.
    }
    return opened;
}

HistoryOutcome HistoryWorker::markAllAlertsRead()
{
    HistoryOutcome opened = openIfWaiting();
    if (!store_) return opened;
    try {
        store_->markAllAlertsRead();
        // The count the opening read came before the marks.
        opened.unread = 0;
    } catch (const std::exception&) {
        // The marks come back next time; history stays open.
    }
    return opened;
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
    // What waited belongs to the history just cleared.
    pending_.clear();
    postponedTicks_ = 0;
}

}  // namespace lumetry
