#include "store/HistoryRecorder.h"

#include "tests/store/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lumetry {
namespace {

// Stands in for the main thread, and holds the history queue in each post
// until the step it posted has run here and been let go: a copy the queue
// kept would then be the last one, let go on the queue's thread.
class HandOverQueue {
public:
    void post(std::function<void()> step)
    {
        std::unique_lock lock(mutex_);
        steps_.push_back(std::move(step));
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(60), [this] { return steps_.empty() && !running_; });
    }
    // Runs and lets go of posted steps until `done` holds; false after a minute.
    bool runUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::unique_lock lock(mutex_);
            if (!changed_.wait_for(lock, std::chrono::milliseconds(10), [this] { return !steps_.empty(); })) continue;
            std::function<void()> step = std::move(steps_.front());
            steps_.pop_front();
            running_ = true;
            lock.unlock();
            step();
            step = nullptr;
            lock.lock();
            running_ = false;
            changed_.notify_all();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> steps_;
    bool running_ = false;
};

// Says on which thread it went.
struct Witness {
    Witness(std::atomic<bool>& g, std::thread::id& t) : gone(g), thread(t) {}
    Witness(const Witness&) = delete;
    Witness& operator=(const Witness&) = delete;
    std::atomic<bool>& gone;
    std::thread::id& thread;
    ~Witness()
    {
        thread = std::this_thread::get_id();
        gone = true;
    }
};

// What a result's callback holds (a guard on a window, a model) is let go
// on the thread that ran it, never on the history queue's.
TEST(HistoryHandOver, ACallbackIsLetGoOnTheThreadThatRanIt)
{
    using Ask = std::function<void(HistoryRecorder&, std::shared_ptr<Witness>)>;
    const std::pair<const char*, Ask> cases[] = {
        {"read",
         [](HistoryRecorder& recorder, std::shared_ptr<Witness> witness) {
             recorder.read<int>([](HistoryStore&) { return 1; }, [witness = std::move(witness)](HistoryResult<int>) {});
         }},
        {"clearAll",
         [](HistoryRecorder& recorder, std::shared_ptr<Witness> witness) {
             recorder.clearAll([witness = std::move(witness)](HistoryDone) {});
         }},
    };
    for (const auto& [name, ask] : cases) {
        test::TempDir dir;
        HandOverQueue main;
        auto recorder = HistoryRecorder::create(
            dir.file("history.sqlite"), {.post = [&main](std::function<void()> step) { main.post(std::move(step)); },
                                         .calendar = Calendar::utc(),
                                         .now = [] { return Date{1'700'000'000}; }});
        std::atomic<bool> gone = false;
        std::thread::id thread;
        ask(*recorder, std::make_shared<Witness>(gone, thread));
        ASSERT_TRUE(main.runUntil([&] { return gone.load(); })) << name;
        EXPECT_EQ(thread, std::this_thread::get_id()) << name;
        recorder.reset();
    }
}

}  // namespace
}  // namespace lumetry
