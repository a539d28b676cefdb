/*
 * Feeds queued tasks to one worker thread, which sleeps while there are none.
 */
#include "store/SerialQueue.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace lumetry {

// `thread_` is the last member declared, so the mutex, condition and deque exist before the worker
// uses them.
SerialQueue::SerialQueue(std::string threadName) : thread_([this, name = std::move(threadName)] { run(name); }) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, or the worker could miss it between its test and its sleep.
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialQueue::async(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialQueue::run(const std::string& threadName)
{
    pthread_setname_np(pthread_self(), threadName.substr(0, 15).c_str());
    // Background work: below the threads that draw and sample.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // Empty after the wait means stopping, with nothing left to run.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Run without the lock, so a task can queue another.
        task();
    }
}

}  // namespace lumetry
