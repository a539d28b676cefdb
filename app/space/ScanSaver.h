#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "probe/disk/CachedScan.h"
#include "probe/disk/ScanCache.h"

namespace lumetry {

// Writes the saved scan off the main thread, one write at a time; a newer
// scan handed in while one is written replaces any that still waits, so the
// file always ends with the latest tree. Write errors are dropped.
class ScanSaver {
public:
    ScanSaver();
    ~ScanSaver();
    ScanSaver(const ScanSaver&) = delete;
    ScanSaver& operator=(const ScanSaver&) = delete;

    void save(ScanCache cache, CachedScan scan);
    // Waits until nothing is pending or being written.
    void waitIdle();

private:
    void run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::optional<std::pair<ScanCache, CachedScan>> pending_;
    bool writing_ = false;
    std::jthread thread_;
};

}  // namespace lumetry
