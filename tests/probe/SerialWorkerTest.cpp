#include "probe/SerialWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lumetry {
namespace {

using AtExit = SerialWorker::AtExit;

// Stands in for the owner's thread (the test's own): posted work waits here
// until the test runs it.
class OwnerQueue {
public:
    SerialWorker::Post poster()
    {
        return [this](std::function<void()> f) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(f));
        };
    }
    // Runs what was posted so far, in order.
    void drain()
    {
        for (;;) {
            std::function<void()> f;
            {
                std::lock_guard lock(mutex_);
                if (tasks_.empty()) return;
                f = std::move(tasks_.front());
                tasks_.pop_front();
            }
            f();
        }
    }
    std::size_t waiting()
    {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

// Holds a job on the worker's thread until the test lets it go, or until the
// job is asked to stop.
class Gate {
public:
    // On the worker's thread; true when let go, false when asked to stop.
    bool pass(const SerialWorker::Job& job)
    {
        entered_.set_value();
        std::stop_callback wakeOnStop(job.stop(), [this] {
            std::lock_guard inner(mutex_);
            open_.notify_all();
        });
        std::unique_lock lock(mutex_);
        open_.wait(lock, [&] { return let_ || job.stopRequested(); });
        return let_;
    }
    void waitEntered() { entered_.get_future().wait(); }
    void letGo()
    {
        std::lock_guard lock(mutex_);
        let_ = true;
        open_.notify_all();
    }

private:
    std::promise<void> entered_;
    std::mutex mutex_;
    std::condition_variable open_;
    bool let_ = false;
};

TEST(SerialWorker, RunsJobsInOrderOffTheOwnersThreadAndDeliversThereInOrder)
{
    OwnerQueue owner;
    SerialWorker worker("test-worker", owner.poster(), AtExit::cancel);
    const std::thread::id ownerThread = std::this_thread::get_id();
    std::vector<int> ran;  // worker's thread only until waitIdle()
    std::vector<int> delivered;
    bool offOwner = true, onOwner = true;
    for (int i = 0; i < 200; ++i) {
        worker.run(
            [&, i](const SerialWorker::Job&) {
                offOwner = offOwner && std::this_thread::get_id() != ownerThread;
                ran.push_back(i);
                return i;
            },
            [&](int value) {
                onOwner = onOwner && std::this_thread::get_id() == ownerThread;
                delivered.push_back(value);
            });
    }
    worker.waitIdle();
    EXPECT_TRUE(delivered.empty()) << "nothing runs on the owner's thread until it turns to its queue";
    owner.drain();
    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i) expected[i] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(delivered, expected);
    EXPECT_TRUE(offOwner);
    EXPECT_TRUE(onOwner);
}

// A newer request supersedes what came before: the running job is asked to
// stop, the queued ones never run, and neither their results nor their
// progress reach the owner, even when already posted.
TEST(SerialWorker, ASupersededJobsResultsAndProgressAreDroppedAndTheNewerOnesArrive)
{
    OwnerQueue owner;
    SerialWorker worker("test-worker", owner.poster(), AtExit::cancel);
    std::vector<std::string> delivered;
    const auto record = [&](std::string what) { delivered.push_back(std::move(what)); };

    worker.run([&](const SerialWorker::Job& job) { job.post([&] { record("old finished early"); }); });
    worker.waitIdle();  // its result now waits on the owner's queue

    Gate gate;
    bool oldStopped = false;
    worker.run(
        [&](const SerialWorker::Job& job) {
            job.post([&] { record("old progress"); });
            oldStopped = !gate.pass(job);
            return std::string("old result");
        },
        record);
    bool queuedRan = false;
    worker.run([&](const SerialWorker::Job&) { queuedRan = true; }, [&] { record("old queued"); });
    gate.waitEntered();

    worker.supersede();
    worker.run(
        [](const SerialWorker::Job& job) {
            job.post([] {});
            return std::string("new result");
        },
        record);
    worker.waitIdle();
    owner.drain();

    EXPECT_TRUE(oldStopped) << "the running job was asked to stop";
    EXPECT_FALSE(queuedRan);
    EXPECT_EQ(delivered, std::vector<std::string>{"new result"});
}

// Stop asks every job handed in so far to stop, the queued ones too, but
// what they hand back still arrives: a cancelled scan still says so.
TEST(SerialWorker, StopAsksRunningAndQueuedJobsToStopAndKeepsTheirResults)
{
    OwnerQueue owner;
    SerialWorker worker("test-worker", owner.poster(), AtExit::cancel);
    Gate gate;
    std::vector<std::string> delivered;
    const auto record = [&](std::string what) { delivered.push_back(std::move(what)); };
    worker.run([&](const SerialWorker::Job& job) { return std::string(gate.pass(job) ? "let go" : "stopped"); },
               record);
    worker.run([](const SerialWorker::Job& job) { return std::string(job.stopRequested() ? "stopped" : "ran"); },
               record);
    gate.waitEntered();
    worker.stop();
    worker.run([](const SerialWorker::Job& job) { return std::string(job.stopRequested() ? "stopped" : "ran"); },
               record);
    worker.waitIdle();
    owner.drain();
    EXPECT_EQ(delivered, (std::vector<std::string>{"stopped", "stopped", "ran"}));
}

// Destroying the worker while a long job runs: the job is asked to stop (no
// wait for it to end by itself), queued jobs never run, and what the running
// job posts, before or after, is never delivered to the owner that is gone.
TEST(SerialWorker, DestroyedWhileAJobRunsStopsItDropsTheQueueAndDeliversNothing)
{
    OwnerQueue owner;
    bool ownerGone = false;
    bool deliveredToGone = false;
    bool queuedRan = false;
    Gate gate;
    {
        auto worker = std::make_unique<SerialWorker>("test-worker", owner.poster(), AtExit::cancel);
        worker->run(
            [&](const SerialWorker::Job& job) {
                job.post([&] { deliveredToGone = deliveredToGone || ownerGone; });
                gate.pass(job);  // never let go: only the stop ends it
                job.post([&] { deliveredToGone = deliveredToGone || ownerGone; });
                return 1;
            },
            [&](int) { deliveredToGone = deliveredToGone || ownerGone; });
        worker->run([&](const SerialWorker::Job&) { queuedRan = true; });
        gate.waitEntered();
        worker.reset();
        ownerGone = true;
    }
    EXPECT_GE(owner.waiting(), 2u) << "the job posted both before and after the stop";
    owner.drain();
    EXPECT_FALSE(deliveredToGone);
    EXPECT_FALSE(queuedRan);
}

// Closed, a worker ends as destroying it does, and nothing handed in
// afterwards runs, whatever it does at exit: an owner that lives on past its
// use (the live model at exit) can't start its thread again. The late job is
// let go as it is handed in, never kept: a job the worker held on to could
// still run, or lie waiting for the next close() to drop it, so a second
// close() here would hide it.
TEST(SerialWorker, ClosedItEndsItsJobAndRunsNothingHandedInAfter)
{
    // Set as the last hold on the late job goes; the job sets lateRan first
    // if it runs, so whoever lets it go last sees lateRan.
    struct LetGo {
        std::atomic<bool>& flag;
        ~LetGo() { flag = true; }
    };
    for (const AtExit atExit : {AtExit::cancel, AtExit::finish}) {
        SCOPED_TRACE(atExit == AtExit::cancel ? "a cancelling worker" : "a finishing worker");
        std::atomic<bool> lateRan = false;
        std::atomic<bool> lateLetGo = false;
        OwnerQueue owner;
        Gate gate;
        std::atomic<bool> stopped = false;
        std::atomic<bool> ended = false;
        SerialWorker worker("test-worker", owner.poster(), atExit);
        worker.run([&](const SerialWorker::Job& job) {
            stopped = !gate.pass(job);
            ended = true;
        });
        gate.waitEntered();
        // A finishing worker waits for its job to end by itself.
        if (atExit == AtExit::finish) gate.letGo();
        worker.close();
        EXPECT_TRUE(ended) << "close returns once the running job has ended";
        EXPECT_EQ(stopped, atExit == AtExit::cancel);

        auto hold = std::make_shared<LetGo>(lateLetGo);
        worker.run([&lateRan, hold](const SerialWorker::Job&) { lateRan = true; });
        hold.reset();
        EXPECT_TRUE(lateLetGo) << "the late job is let go at once, not kept";
        EXPECT_FALSE(lateRan);
    }
}

// A worker for writes that must land runs what is still queued before it
// goes; their answers are dropped all the same.
TEST(SerialWorker, AFinishingWorkerRunsTheQueueBeforeItGoes)
{
    OwnerQueue owner;
    std::vector<int> ran;
    bool delivered = false;
    Gate gate;
    std::thread later;
    {
        SerialWorker worker("test-worker", owner.poster(), AtExit::finish);
        worker.run([&](const SerialWorker::Job& job) {
            gate.pass(job);
            ran.push_back(0);
        });
        for (int i = 1; i < 5; ++i) {
            worker.run(
                [&, i](const SerialWorker::Job&) {
                    ran.push_back(i);
                    return i;
                },
                [&](int) { delivered = true; });
        }
        gate.waitEntered();
        // Let the first job go only once the destructor may have begun.
        later = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.letGo();
        });
    }
    later.join();
    owner.drain();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace lumetry
