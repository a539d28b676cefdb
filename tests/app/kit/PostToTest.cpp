#include "app/kit/PostTo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace lumetry {
namespace {

// What the steps did, noted from whichever thread ran them or let them go.
struct StepLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> ran;
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread::id> letGoOn;

    // A step that notes its number as it runs, and the thread that lets it go.
    std::function<void()> step(int number)
    {
        struct Held {
            explicit Held(StepLog& l) : log(l) {}
            ~Held()
            {
                std::lock_guard lock(log.mutex);
                log.letGoOn.push_back(std::this_thread::get_id());
                log.changed.notify_all();
            }
            StepLog& log;
        };
        return [this, number, held = std::make_shared<Held>(*this)] {
            std::lock_guard lock(mutex);
            ran.push_back(number);
            ranOn.push_back(std::this_thread::get_id());
        };
    }
    // Waits, up to a minute, until `count` steps have been let go.
    bool waitLetGo(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), [&] { return letGoOn.size() >= count; });
    }
};

// Steps posted from a worker's thread run in the order posted, on the thread
// the owner lives on (neither the poster's nor the main thread), and are let
// go there: what a step holds is never destroyed on the worker.
TEST(PostTo, StepsRunInOrderOnTheOwnersThreadAndAreLetGoThere)
{
    // The owner lives on a thread of its own, handed over by our own means
    // (Qt's hand-overs are hidden from the thread sanitizer).
    std::promise<std::pair<SerialWorker::Post, std::thread::id>> made;
    std::unique_ptr<QThread> ownerThread(QThread::create([&made] {
        QObject owner;
        made.set_value({postTo(&owner), std::this_thread::get_id()});
        QEventLoop().exec();  // until quit()
    }));
    ownerThread->start();
    const auto [post, ownerId] = made.get_future().get();

    StepLog log;
    constexpr int count = 500;
    std::thread worker([&] {
        for (int i = 0; i < count; ++i) post(log.step(i));
    });
    const std::thread::id workerId = worker.get_id();
    worker.join();
    const bool allLetGo = log.waitLetGo(count);
    ownerThread->quit();
    ownerThread->wait();

    ASSERT_TRUE(allLetGo);
    std::lock_guard lock(log.mutex);
    std::vector<int> expected(count);
    for (int i = 0; i < count; ++i) expected[i] = i;
    EXPECT_EQ(log.ran, expected);
    EXPECT_NE(ownerId, std::this_thread::get_id());
    EXPECT_EQ(log.ranOn, std::vector<std::thread::id>(count, ownerId)) << "the worker's is " << workerId;
    EXPECT_EQ(log.letGoOn, std::vector<std::thread::id>(count, ownerId)) << "the worker's is " << workerId;
}

// A worker answering after its owner has gone: the steps still waiting when
// the owner goes are let go with it, on its thread, and a step posted later
// is dropped as it is handed in. None of them runs.
TEST(PostTo, StepsWaitingWhenTheOwnerGoesOrPostedAfterAreDroppedUnrun)
{
    auto* owner = new QObject;
    const SerialWorker::Post post = postTo(owner);
    StepLog log;
    std::thread early([&] {
        for (int i = 0; i < 3; ++i) post(log.step(i));
    });
    early.join();
    ASSERT_TRUE(log.letGoOn.empty()) << "the steps wait for the owner's event loop";

    delete owner;
    const std::thread::id ownerId = std::this_thread::get_id();
    EXPECT_EQ(log.letGoOn, std::vector<std::thread::id>(3, ownerId));

    std::thread late([&] { post(log.step(3)); });
    const std::thread::id lateId = late.get_id();
    late.join();
    EXPECT_EQ(log.letGoOn, (std::vector<std::thread::id>{ownerId, ownerId, ownerId, lateId}))
        << "the late step is let go as it is posted, never kept";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(log.ran.empty());
}

}  // namespace
}  // namespace lumetry
