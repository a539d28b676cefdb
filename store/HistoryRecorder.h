#pragma once

#include "core/base/Date.h"
#include "core/health/Snapshot.h"
#include "core/history/AlertNotice.h"
#include "core/history/Calendar.h"
#include "core/history/DayTally.h"
#include "core/history/DisplayedHealth.h"
#include "store/BusyWait.h"
#include "store/HistoryFailure.h"
#include "store/HistoryOutcome.h"
#include "store/HistoryResult.h"
#include "store/HistoryStore.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumetry {

class HistoryWorker;

// The application's only way to the history database. Every public operation is
// called on the main thread and returns at once; the work runs on the recorder's
// own queue and its results come back through `post`, which must run the given
// function later on the main thread (it is called from the queue's thread).
// The first failure to open, write, prune or count closes history for the run,
// but for a file another program holds: that is asked again (see HistoryWorker).
class HistoryRecorder : public std::enable_shared_from_this<HistoryRecorder> {
public:
    using Post = std::function<void(std::function<void()>)>;

    // About an hour of ticks: a lock held longer than that is no passing one.
    static constexpr std::size_t defaultPatience = 720;

    struct Environment {
        Post post;
        Calendar calendar;          // the user's calendar, for day keys
        std::function<Date()> now;  // the wall clock
        // Tries in a row that may find the file busy or locked before history closes.
        std::size_t patience = defaultPatience;
        // How the database's connections wait for a file another program
        // holds; one of the recorder's own when absent.
        std::shared_ptr<BusyWait> busyWait;
    };

    // The user's calendar and the wall clock, with the application's poster.
    static Environment systemEnvironment(Post post);

    // Makes the recorder and queues the opening of the database at `path`.
    static std::shared_ptr<HistoryRecorder> create(std::string path, Environment environment);
    // The file after the first "--history-db" when a path follows it, else
    // "history.sqlite" in `dataFolder`. `arguments` includes the program path.
    static std::string storePath(const std::vector<std::string>& arguments, const std::string& dataFolder);

    // Waits for queued work to finish; their completions are still posted.
    ~HistoryRecorder();

    // Published values, read and changed on the main thread only.
    std::int64_t revision() const { return revision_; }
    std::int64_t unreadAlerts() const { return unreadAlerts_; }
    const std::optional<std::string>& failure() const { return failure_; }
    // Called on the main thread after any published value changed.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    void record(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                const std::vector<AlertNotice>& alerted);
    void logClean(const std::string& rules, std::uint64_t bytesDeleted, std::uint64_t bytesTrashed, std::int64_t items);
    void markAlertsRead();
    void clearAll(std::function<void(HistoryDone)> then);
    // Runs `query(HistoryStore&) -> T` on the queue; `then` always gets the result
    // on the main thread, even when the recorder is gone by then.
    template <class T>
    void read(std::function<T(HistoryStore&)> query, std::function<void(HistoryResult<T>)> then);

private:
    HistoryRecorder(std::string path, Environment environment);
    void apply(const HistoryOutcome& outcome);
    void setUnread(std::int64_t count);
    // Runs `task` on the queue with the worker.
    void onQueue(std::function<void(HistoryWorker&)> task);
    // Runs `task` on the queue and applies what it returns on the main thread.
    void onQueueApplied(std::function<HistoryOutcome(HistoryWorker&)> task);

    Post post_;
    std::int64_t revision_ = 0;
    std::int64_t unreadAlerts_ = 0;
    std::optional<std::string> failure_;
    std::function<void()> onChange_;
    std::unique_ptr<HistoryWorker> worker_;
};

// Defined here because it is a template; the worker's store is reached only on the queue.
HistoryStore& openStoreOf(HistoryWorker& worker);
// A file that was busy or locked at open is asked again by a read too: a
// launch that only reads has no ticks to ask.
HistoryOutcome openIfWaitingOf(HistoryWorker& worker);

template <class T>
void HistoryRecorder::read(std::function<T(HistoryStore&)> query, std::function<void(HistoryResult<T>)> then)
{
    std::weak_ptr<HistoryRecorder> weak = weak_from_this();
    onQueue([weak, query = std::move(query), then = std::move(then), post = post_](HistoryWorker& worker) mutable {
        const HistoryOutcome opened = openIfWaitingOf(worker);
        std::optional<HistoryResult<T>> result;
        try {
            result = HistoryResult<T>::success(query(openStoreOf(worker)));
        } catch (const std::exception& error) {
            result = HistoryResult<T>::failure(error.what());
        }
        // Handed over whole: the queue keeps no copy of `then` to let go on its thread.
        post([weak, opened, then = std::move(then), result = std::move(*result)] {
            if (auto self = weak.lock()) self->apply(opened);
            then(result);
        });
    });
}

}  // namespace lumetry
