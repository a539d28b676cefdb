// Process start to the first painted main window, offscreen, through the
// application's own start-up (history in a scratch folder). One run per
// process: the application's services are made once.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <unistd.h>

#include "app/entry/Application.h"
#include "app/shell/MainWindow.h"
#include "bench/app/AppLaunch.h"

namespace {

// Seconds since this process started, from /proc (10 ms resolution).
double sinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int i = 0; i < 22 && stat >> field; ++i) {}
    std::ifstream uptime("/proc/uptime");
    double up = 0;
    uptime >> up;
    return up - std::stod(field) / double(sysconf(_SC_CLK_TCK));
}

void BM_StartToFirstPaintedWindow(benchmark::State& state)
{
    const lumetry::bench::ScratchHome scratch;
    double sinceStart = 0, sinceConstruct = 0;
    const double beforeApplication = sinceProcessStart();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        lumetry::Application app({"lumetry"});
        lumetry::bench::FirstPaint probe;
        QCoreApplication::instance()->installEventFilter(&probe);
        app.start();
        lumetry::bench::waitUntil([&] { return probe.painted; }, 10'000);
        sinceStart = sinceProcessStart();
        sinceConstruct = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        QCoreApplication::instance()->removeEventFilter(&probe);
    }
    state.counters["processStartToPaint_ms"] = sinceStart * 1000;
    state.counters["applicationToPaint_ms"] = sinceConstruct * 1000;
    state.counters["processStartToApplication_ms"] = beforeApplication * 1000;
}
BENCHMARK(BM_StartToFirstPaintedWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
