#pragma once

#include "app/entry/SeedHistory.h"
#include "core/history/Calendar.h"
#include "store/HistoryRecorder.h"
#include "tests/store/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace lumetry::test {

// Stands in for the main thread's event queue: answers wait here until the
// test runs them, so the order of late answers is the test's to choose.
class MainQueue {
public:
    void post(std::function<void()> f)
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(f));
    }
    // Runs one posted task, waiting for one to arrive. The bound only keeps a
    // lost answer from hanging the suite: an unoptimised, sanitized build under
    // load can take many seconds over a month of rows.
    bool runOne()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            std::function<void()> f;
            {
                std::lock_guard lock(mutex_);
                if (!tasks_.empty()) {
                    f = std::move(tasks_.front());
                    tasks_.pop_front();
                }
            }
            if (f) {
                f();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

// 2023-11-14 22:13:20 UTC; the seeded day ends here.
constexpr double seededNow = 1'700'000'000;
// The seeded memory slow period's peak runs from five-second slot 15,000.
constexpr double seededStart = seededNow - 86'395;
constexpr double seededMemoryPeak = seededStart + 5.0 * 15'000;

// Seeds `file` as "--seed-history" does, at the fixed moment the tests expect.
inline void seedHistoryFile(const std::string& file, const std::string& realHistoryFile)
{
    std::ostringstream out, err;
    SeedHistory::run(file, {.realHistoryFile = realHistoryFile,
                            .now = Date{seededNow},
                            .calendar = Calendar::utc(),
                            .out = &out,
                            .err = &err});
}

// The seeded history each test copies into its own folder. Under CTest one
// file seeded for the whole run (LUMETRY_SEEDED_HISTORY, made by the
// history_seed setup test); a program run alone seeds its own, once.
inline const std::string& seededHistory()
{
    static TempDir dir;
    static const std::string path = [] {
        const char* shared = std::getenv("LUMETRY_SEEDED_HISTORY");
        if (shared && *shared && std::filesystem::is_regular_file(shared)) return std::string(shared);
        const std::string file = dir.file("seeded.sqlite");
        seedHistoryFile(file, dir.file("real/history.sqlite"));
        return file;
    }();
    return path;
}

// A recorder on a copy of the seeded history (or on `path` as given), whose
// answers go to `main` and whose clock reads `clock`.
class ScratchHistory {
public:
    explicit ScratchHistory(bool seeded = true)
    {
        if (seeded) std::filesystem::copy_file(seededHistory(), path);
    }

    std::shared_ptr<HistoryRecorder> start(const std::string& file)
    {
        recorder = HistoryRecorder::create(file, {.post = [this](std::function<void()> f) { main.post(std::move(f)); },
                                                  .calendar = Calendar::utc(),
                                                  .now = [this] { return Date{clock}; }});
        // The opening's outcome.
        main.runOne();
        return recorder;
    }
    std::shared_ptr<HistoryRecorder> start() { return start(path); }

    // Everything queued so far has run and been answered.
    void settle()
    {
        bool done = false;
        recorder->read<int>([](HistoryStore&) { return 0; }, [&](HistoryResult<int>) { done = true; });
        while (!done && main.runOne()) {}
    }

    std::string bytes(const std::string& file) const
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir;
    std::string path = dir.file("history.sqlite");
    MainQueue main;
    double clock = seededNow;
    std::shared_ptr<HistoryRecorder> recorder;
};

}  // namespace lumetry::test
