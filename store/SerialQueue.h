#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace lumetry {

// One worker thread at lowered priority running tasks one at a time, in the
// order they were queued. Destroying the queue runs what is still queued,
// then joins the thread.
class SerialQueue {
public:
    // `threadName` is cut to the 15 bytes the system allows.
    explicit SerialQueue(std::string threadName);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> task);

private:
    void run(const std::string& threadName);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lumetry
