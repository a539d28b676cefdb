// One live tick of the health model: a new reading of 600 processes built into
// a snapshot (grouping included), pushed into a full 600-second window,
// judged, held by the stabilizer, worded and counted by the battery session.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/health/BatterySession.h"
#include "core/health/Diagnoser.h"
#include "core/health/SnapshotBuilder.h"
#include "core/health/SnapshotWindow.h"
#include "core/health/Stabilizer.h"

namespace lumetry {
namespace {

constexpr int processCount = 600;
constexpr double tickSeconds = 2;

// A desktop-like mix: multi-process apps, interpreters with long command
// lines, system services, kernel threads and one-off tools.
std::vector<ProcessSample> processes()
{
    std::vector<ProcessSample> list;
    list.reserve(processCount);
    for (int i = 0; i < processCount; ++i) {
        ProcessSample p{.pid = 1000 + i, .footprintBytes = 50'000'000ull + 7919ull * i};
        if (i < 120) {
            const char* apps[] = {"firefox-esr", "chrome", "code", "slack", "spotify", "gnome-shell"};
            p.name = apps[i % 6];
            p.path = "/usr/lib/" + p.name + "/" + p.name;
        } else if (i < 160) {
            p.name = i % 2 ? "node" : "python3.11";
            p.path = "/usr/bin/" + p.name;
            p.arguments = {p.path,     "/home/me/projects/service-" + std::to_string(i) + "/main.js",
                           "--port",   std::to_string(3000 + i),
                           "--config", std::string(150, 'c'),
                           "--verbose"};
            p.workingDirectory = "/home/me/projects";
        } else if (i < 260) {
            p.name = "kthreadd";
        } else if (i < 300) {
            p.name = "systemd-service-" + std::to_string(i % 10);
            p.path = "/usr/lib/systemd/" + p.name;
        } else {
            p.name = "tool-" + std::to_string(i);
            p.path = "/usr/bin/" + p.name;
        }
        p.startTime = Date{1'000'000.0 + i};
        list.push_back(std::move(p));
    }
    return list;
}

// The reading `tick` ticks after the first; counters grow every tick.
SystemSample reading(const std::vector<ProcessSample>& base, long tick)
{
    SystemSample s(Date{2'000'000.0 + tickSeconds * tick});
    s.physicalMemoryBytes = 16ull << 30;
    s.pageSize = 4096;
    s.internalPages = 2'000'000;
    s.wiredPages = 200'000;
    s.swapIns = 10ull * tick;
    s.swapUsedBytes = 1ull << 30;
    s.cpuBusyTicks = 300ull * tick;
    s.cpuTotalTicks = 800ull * tick;
    s.coreCount = 4;
    s.diskFreeBytes = 100'000'000'000;
    s.diskTotalBytes = 500'000'000'000;
    s.diskReadBytes = 5'000'000ull * tick;
    s.diskWriteBytes = 2'000'000ull * tick;
    s.bootTime = Date{1'000'000};
    s.battery = BatteryReading{.percent = 60, .onBattery = true};
    s.processes = base;
    for (std::size_t i = 0; i < s.processes.size(); ++i) {
        ProcessSample& p = s.processes[i];
        // A few busy processes, so the hog rule and the lean window have work.
        const std::uint64_t nanosPerTick = i % 97 == 0 ? 1'900'000'000ull : 10'000'000ull * (i % 7);
        p.cpuTimeNanos = nanosPerTick * static_cast<std::uint64_t>(tick);
        p.diskReadBytes = 4096ull * (i % 5) * static_cast<std::uint64_t>(tick);
        p.wakeups = 20ull * static_cast<std::uint64_t>(tick);
    }
    return s;
}

struct LiveTick {
    SnapshotBuilder builder;
    SnapshotWindow window{600};
    Diagnoser diagnoser;
    Stabilizer stabilizer{30};
    BatterySession battery;

    // What the live loop does with one reading; returns whether it was worded.
    bool step(SystemSample sample)
    {
        std::optional<Snapshot> snapshot = builder.ingest(std::move(sample));
        if (!snapshot) return false;
        const std::set<Resource> unavailable = snapshot->unavailable;
        const Date now = snapshot->timestamp;
        window.appendKeepingOlderLean(std::move(*snapshot), diagnoser.thresholds.singleAppCores);
        const HealthMap& displayed = stabilizer.update(diagnoser.health(window), unavailable, now);
        const std::optional<Verdict> verdict = diagnoser.verdict(window, displayed);
        battery.ingest(*window.latest());
        benchmark::DoNotOptimize(verdict);
        return verdict.has_value();
    }
};

void BM_HealthTick(benchmark::State& state)
{
    const std::vector<ProcessSample> base = processes();
    LiveTick live;
    long tick = 0;
    // Fill the 600-second window first.
    for (; tick <= 600 / tickSeconds + 1; ++tick) live.step(reading(base, tick));

    for (auto _ : state) {
        state.PauseTiming();
        SystemSample next = reading(base, tick++);
        state.ResumeTiming();
        if (!live.step(std::move(next))) state.SkipWithError("no verdict");
    }
    state.counters["windowSnapshots"] = static_cast<double>(live.window.snapshots().size());
    state.counters["apps"] = static_cast<double>(live.window.latest()->apps.size());
}
BENCHMARK(BM_HealthTick)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumetry
