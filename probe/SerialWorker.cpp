#include "probe/SerialWorker.h"

#include <pthread.h>

namespace lumetry {

struct SerialWorker::Shared {
    explicit Shared(Post p) : post(std::move(p)) {}
    const Post post;
    // Raised by supersede() on the owner's thread; the worker reads it to skip stale jobs.
    std::atomic<std::uint64_t> generation{0};
    // Owner's thread only: cleared as the worker goes, so what arrives later is dropped.
    bool alive = true;
};

void SerialWorker::Job::post(std::function<void()> step) const
{
    const std::shared_ptr<Shared>& shared = shared_;
    shared->post([shared, generation = generation_, step = std::move(step)] {
        if (shared->alive && shared->generation.load() == generation) step();
    });
}

SerialWorker::SerialWorker(std::string threadName, Post post, AtExit atExit)
    : atExit_(atExit), threadName_(std::move(threadName)), shared_(std::make_shared<Shared>(std::move(post)))
{}

SerialWorker::~SerialWorker() { close(); }

void SerialWorker::close()
{
    shared_->alive = false;
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (atExit_ == AtExit::cancel) {
            dropped.swap(queue_);
            running_.request_stop();
        }
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SerialWorker::run(std::function<void(const Job&)> work)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
    }
    // Started with the first job: a model that never works costs no thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(threadName_); });
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Entry{.work = std::move(work), .generation = shared_->generation.load()});
    }
    wake_.notify_all();
}

void SerialWorker::supersede()
{
    ++shared_->generation;
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
        running_.request_stop();
    }
    idle_.notify_all();
}

void SerialWorker::stop()
{
    std::lock_guard lock(mutex_);
    running_.request_stop();
    for (Entry& entry : queue_) entry.stop.request_stop();
}

void SerialWorker::waitIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void SerialWorker::loop(const std::string& threadName)
{
    pthread_setname_np(pthread_self(), threadName.substr(0, 15).c_str());
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        running_ = entry.stop;
        busy_ = true;
        lock.unlock();
        entry.work(Job(shared_, entry.generation, entry.stop.get_token()));
        entry.work = nullptr;  // what the job captured goes on this thread, outside the lock
        lock.lock();
        running_ = std::stop_source(std::nostopstate);
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace lumetry
