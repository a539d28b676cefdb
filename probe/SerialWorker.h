#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace lumetry {

// The one way background work runs: a thread of its own, started with the
// first job and joined by the destructor, that runs jobs one at a time, in the
// order they were queued, and hands each job's result to its owner's thread
// through `post`. Made, fed and destroyed on the owner's thread.
//
// A result reaches its delivery only while the worker lives and no later
// supersede() has made its job stale, so a delivery may use the owner freely:
// the owner keeps the worker as a member, and what was posted after the
// worker went is dropped on arrival.
class SerialWorker {
    struct Shared;

public:
    // Runs the given function later on the owner's thread; called on the worker's thread.
    using Post = std::function<void(std::function<void()>)>;

    // What destroying the worker does with work handed in: `finish` runs every
    // job still queued (writes that must land); `cancel` asks the running job to
    // stop and drops the queued ones, so the owner never waits for a long walk.
    enum class AtExit { finish, cancel };

    // What a running job is handed.
    class Job {
    public:
        const std::stop_token& stop() const { return stop_; }
        bool stopRequested() const { return stop_.stop_requested(); }
        // Runs `step` on the owner's thread, as a result is: dropped when stale
        // or when the worker has gone. For progress along the way.
        void post(std::function<void()> step) const;

    private:
        friend class SerialWorker;
        Job(std::shared_ptr<Shared> shared, std::uint64_t generation, std::stop_token stop)
            : shared_(std::move(shared)), generation_(generation), stop_(std::move(stop))
        {}
        std::shared_ptr<Shared> shared_;
        std::uint64_t generation_;
        std::stop_token stop_;
    };

    // `threadName` is cut to the 15 bytes the system allows. Without `post`,
    // only run(work) may be used.
    SerialWorker(std::string threadName, Post post, AtExit atExit);
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Queues `work(const Job&)`, which hands nothing back.
    void run(std::function<void(const Job&)> work);

    // Queues `work(const Job&) -> T`; `deliver(T)` gets the result on the
    // owner's thread unless the job is stale or the worker gone by then.
    template <class Work, class Deliver>
    void run(Work work, Deliver deliver)
    {
        using Result = std::invoke_result_t<Work&, const Job&>;
        run([work = std::move(work), deliver = std::move(deliver)](const Job& job) mutable {
            if constexpr (std::is_void_v<Result>) {
                work(job);
                job.post(std::move(deliver));
            } else {
                auto result = std::make_shared<Result>(work(job));
                job.post([deliver = std::move(deliver), result]() mutable { deliver(std::move(*result)); });
            }
        });
    }

    // Makes every job queued or running stale: the queued ones never run, the
    // running one is asked to stop, and nothing either hands back is delivered.
    void supersede();
    // Asks the running job and every queued one to stop; what they hand back is
    // still delivered.
    void stop();
    // Ends the worker now as destroying it does (its thread joined, by
    // `atExit`); jobs handed in afterwards never run. Owner's thread.
    void close();
    // Blocks until nothing is queued or running. Deliveries are still posted,
    // not run. Owner's thread; only for work that ends by itself.
    void waitIdle();

private:
    struct Entry {
        std::function<void(const Job&)> work;
        std::uint64_t generation = 0;
        std::stop_source stop;
    };

    void loop(const std::string& threadName);

    const AtExit atExit_;
    const std::string threadName_;
    std::shared_ptr<Shared> shared_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Entry> queue_;
    std::stop_source running_{std::nostopstate};
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lumetry
