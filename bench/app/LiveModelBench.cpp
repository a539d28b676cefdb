// The live model's own cost with the real reader of this machine: the CPU
// time of the whole process (sampler and main thread) for one tick, and what
// that is at the hidden 5-second cadence as a share of one core (target:
// under 0.2 %).
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <memory>

#include "app/live/LiveModel.h"
#include "app/live/UserDefaults.h"
#include "probe/SystemReader.h"
#include "tests/app/live/ManualClock.h"

namespace {

using namespace lumetry;

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One tick: the reading on the sampler thread, then the diagnosis on this one.
void tickAndWait(LiveModel& model, test::ManualClock& clock)
{
    QEventLoop loop;
    const auto done = QObject::connect(&model, &LiveModel::batteryChanged, &loop, &QEventLoop::quit);
    clock.beat();
    if (model.reading()) loop.exec();
    QObject::disconnect(done);
}

void BM_LiveModelTick(benchmark::State& state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("d.json"));
    auto reader = std::make_shared<SystemReader>();
    auto clock = std::make_shared<test::ManualClock>();
    auto readingSeconds = std::make_shared<std::atomic<double>>(0);
    LiveModel::Services services;
    services.bundleIdentifier = [reader](const std::string& path) { return reader->bundleIdentifier(path); };
    // Ticks follow each other at once here; stamped 5 seconds apart, the
    // 600-second window holds as many snapshots as it does in use.
    auto readings = std::make_shared<int>(0);
    services.read = [reader, readingSeconds, readings] {
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        SystemSample sample = reader->read();
        *readingSeconds = *readingSeconds + (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start);
        sample.timestamp = Date{1'800'000'000.0 + 5.0 * (*readings)++};
        return sample;
    };
    services.notify = [](const std::string&, const std::string&) {};
    services.defaults = &defaults;
    services.clock = clock;
    LiveModel model(std::move(services));
    while (model.reading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);  // priming
    tickAndWait(model, *clock);

    *readingSeconds = 0;
    const double before = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) tickAndWait(model, *clock);
    const double ticks = static_cast<double>(state.iterations());
    const double perTick = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - before) / ticks;
    state.counters["cpu_ms_per_tick"] = perTick * 1e3;
    state.counters["reading_cpu_ms"] = *readingSeconds / ticks * 1e3;
    state.counters["core_share_percent_at_5s"] = perTick / 5.0 * 100;
    state.counters["apps"] = model.snapshot() ? static_cast<double>(model.snapshot()->apps.size()) : 0;
}
BENCHMARK(BM_LiveModelTick)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
