/*
 * Keeps the caller's side of history: work is queued to a HistoryWorker, and the outcome comes
 * back through post to update the failure, the unread count and the revision, with onChange_ told
 * of it. The queued tasks carry a weak pointer and their own copy of post, so they neither keep
 * the recorder alive nor touch its fields from the queue. create() queues the opening before it
 * hands the recorder out, ahead of whatever the caller queues.
 */
#include "store/HistoryRecorder.h"

#include "probe/WallClock.h"
#include "store/HistoryWorker.h"
#include "store/LocalCalendar.h"

#include <algorithm>

namespace lumetry {

HistoryStore& openStoreOf(HistoryWorker& worker) { return worker.openStore(); }
HistoryOutcome openIfWaitingOf(HistoryWorker& worker) { return worker.openIfWaiting(); }

HistoryRecorder::Environment HistoryRecorder::systemEnvironment(Post post)
{
    return Environment{
        .post = std::move(post),
        .calendar = LocalCalendar::current(),
        .now = WallClock::now,
    };
}

std::shared_ptr<HistoryRecorder> HistoryRecorder::create(std::string path, Environment environment)
{
    // Shared ownership has to exist before the opening is queued: inside the constructor
    // weak_from_this() would give an empty pointer, and the outcome of the opening would be
    // dropped.
    std::shared_ptr<HistoryRecorder> recorder(new HistoryRecorder(std::move(path), std::move(environment)));
    recorder->onQueueApplied([](HistoryWorker& worker) { return worker.open(); });
    return recorder;
}

HistoryRecorder::HistoryRecorder(std::string path, Environment environment)
    : post_(std::move(environment.post)),
      worker_(std::make_unique<HistoryWorker>(std::move(path), environment.calendar, std::move(environment.now),
                                              environment.patience, std::move(environment.busyWait)))
{}

HistoryRecorder::~HistoryRecorder() = default;

std::string HistoryRecorder::storePath(const std::vector<std::string>& arguments, const std::string& dataFolder)
{
    // The first --history-db counts; when it is the last argument, with no path after it, the
    // default path is used.
    auto it = std::find(arguments.begin(), arguments.end(), "--history-db");
    if (it != arguments.end() && std::next(it) != arguments.end()) return *std::next(it);
    return dataFolder + "/history.sqlite";
}

void HistoryRecorder::onQueue(std::function<void(HistoryWorker&)> task)
{
    HistoryWorker* worker = worker_.get();
    worker->async([worker, task = std::move(task)] { task(*worker); });
}

void HistoryRecorder::onQueueApplied(std::function<HistoryOutcome(HistoryWorker&)> task)
{
    std::weak_ptr<HistoryRecorder> weak = weak_from_this();
    onQueue([weak, post = post_, task = std::move(task)](HistoryWorker& worker) {
        const HistoryOutcome outcome = task(worker);
        post([weak, outcome] {
            // Locked inside the posted step, so the queue never holds the recorder, and an outcome
            // that arrives after its end is dropped.
            if (auto self = weak.lock()) self->apply(outcome);
        });
    });
}

void HistoryRecorder::apply(const HistoryOutcome& outcome)
{
    bool changed = false;
    if (outcome.failure) {
        // A later outcome without a failure leaves this one standing, and record and logClean go
        // on returning early.
        failure_ = outcome.failure;
        changed = true;
    }
    if (outcome.unread) {
        unreadAlerts_ = *outcome.unread;
        changed = true;
    }
    if (outcome.wrote) {
        ++revision_;
        changed = true;
    }
    if (changed && onChange_) onChange_();
}

void HistoryRecorder::setUnread(std::int64_t count)
{
    unreadAlerts_ = count;
    if (onChange_) onChange_();
}

void HistoryRecorder::record(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                             const std::vector<AlertNotice>& alerted)
{
    // While history is closed no tick is handed over.
    if (failure_) return;
    std::weak_ptr<HistoryRecorder> weak = weak_from_this();
    onQueue([weak, post = post_, snapshot, displayed, leads, alerted](HistoryWorker& worker) {
        const HistoryOutcome outcome = worker.record(snapshot, displayed, leads, alerted);
        post([weak, outcome] {
            if (auto self = weak.lock()) self->apply(outcome);
        });
    });
}

void HistoryRecorder::logClean(const std::string& rules, std::uint64_t bytesDeleted, std::uint64_t bytesTrashed,
                               std::int64_t items)
{
    if (failure_) return;
    onQueueApplied([=](HistoryWorker& worker) { return worker.logClean(rules, bytesDeleted, bytesTrashed, items); });
}

void HistoryRecorder::markAlertsRead()
{
    // The zero shows at once, before the queue has run; the outcome may still bring a fresh count
    // afterwards.
    setUnread(0);
    onQueueApplied([](HistoryWorker& worker) { return worker.markAllAlertsRead(); });
}

void HistoryRecorder::clearAll(std::function<void(HistoryDone)> then)
{
    std::weak_ptr<HistoryRecorder> weak = weak_from_this();
    onQueue([weak, post = post_, then = std::move(then)](HistoryWorker& worker) mutable {
        const HistoryOutcome opened = worker.openIfWaiting();
        std::optional<HistoryDone> result;
        try {
            worker.clearAll();
            result = HistoryDone::success({});
        } catch (const std::exception& error) {
            result = HistoryDone::failure(error.what());
        }
        post([weak, then = std::move(then), opened, result = *result] {
            if (auto self = weak.lock()) {
                // Applied before the result: an unread count of 5 brought by the opening is then
                // replaced by the 0 of a successful clearing.
                self->apply(opened);
                if (result.ok()) {
                    self->unreadAlerts_ = 0;
                    ++self->revision_;
                    if (self->onChange_) self->onChange_();
                }
            }
            // Outside the check above, so the caller gets its answer even when the recorder is
            // gone.
            then(result);
        });
    });
}

}  // namespace lumetry
