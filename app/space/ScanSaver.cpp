#include "app/space/ScanSaver.h"

namespace lumetry {

ScanSaver::ScanSaver() : thread_([this](std::stop_token stop) { run(stop); }) {}

ScanSaver::~ScanSaver()
{
    // What was handed in is still written: the tree on screen must not be lost at quit.
    waitIdle();
    thread_.request_stop();
    wake_.notify_all();
}

void ScanSaver::save(ScanCache cache, CachedScan scan)
{
    {
        std::lock_guard lock(mutex_);
        pending_.emplace(std::move(cache), std::move(scan));
    }
    wake_.notify_all();
}

void ScanSaver::waitIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

void ScanSaver::run(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, stop, [this] { return pending_.has_value(); });
        if (!pending_) return;
        auto job = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        lock.unlock();
        try {
            job.first.save(job.second);
        } catch (...) {
            // The next write tries again.
        }
        lock.lock();
        writing_ = false;
        idle_.notify_all();
    }
}

}  // namespace lumetry
