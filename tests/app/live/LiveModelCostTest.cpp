#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app/live/LiveModel.h"
#include "app/live/UserDefaults.h"
#include "probe/SystemReader.h"

using namespace lumetry;

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace

// The model's own cost with the real reader of this machine: CPU time of the
// whole process (sampler and main thread) per tick, and what that is at the
// hidden 5-second cadence as a share of one core.
TEST(LiveModelCost, PerTickWithTheRealReader)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("d.json"));
    auto reader = std::make_shared<SystemReader>();
    std::atomic<double> readingSeconds{0};
    LiveModel::Services services;
    services.bundleIdentifier = [reader](const std::string& path) { return reader->bundleIdentifier(path); };
    services.read = [reader, &readingSeconds] {
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        SystemSample sample = reader->read();
        readingSeconds = readingSeconds + (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start);
        return sample;
    };
    services.notify = [](const std::string&, const std::string&) {};
    services.defaults = &defaults;
    services.msPerSecond = 20;  // the 5-second timer fires every 100 ms

    int ticks = 0;
    const double before = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    LiveModel model(std::move(services));
    QObject::connect(&model, &LiveModel::snapshotChanged, [&] { ++ticks; });
    QEventLoop loop;
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);
    loop.exec();
    const double total = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - before;

    ASSERT_GE(ticks, 10);
    const double perTick = total / (ticks + 1);  // the priming reading costs too
    const double readPerTick = readingSeconds / (ticks + 1);
    const double share = perTick / 5.0;
    std::printf("live model: %d ticks, %.2f ms CPU per tick (reading %.2f ms, rest %.2f ms), %zu apps; "
                "%.3f %% of one core at the 5 s cadence\n",
                ticks, perTick * 1e3, readPerTick * 1e3, (perTick - readPerTick) * 1e3,
                model.snapshot() ? model.snapshot()->apps.size() : 0, share * 100);
    RecordProperty("cpu_ms_per_tick", std::to_string(perTick * 1e3));
    RecordProperty("core_share_percent_at_5s", std::to_string(share * 100));
    // The target is under 0.2 %; a loaded CI machine gets some room.
    EXPECT_LT(share, 0.01);
}
