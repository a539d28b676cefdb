// Process start to the first painted main window, offscreen, through the
// application's own start-up (history in a scratch folder). One run per
// process: the application's services are made once.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/entry/Application.h"
#include "app/kit/StartTrace.h"
#include "app/shell/MainWindow.h"
#include "bench/app/AppLaunch.h"

namespace {

void BM_StartToFirstPaintedWindow(benchmark::State& state)
{
    const lumetry::bench::ScratchHome scratch;
    double sinceStartMs = 0, sinceConstruct = 0;
    const double beforeApplicationMs = lumetry::StartTrace::sinceProcessStartMs();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        lumetry::Application app({"lumetry"});
        lumetry::bench::FirstPaint probe;
        QCoreApplication::instance()->installEventFilter(&probe);
        app.start();
        lumetry::bench::waitUntil([&] { return probe.painted; }, 10'000);
        sinceStartMs = lumetry::StartTrace::sinceProcessStartMs();
        sinceConstruct = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        QCoreApplication::instance()->removeEventFilter(&probe);
    }
    state.counters["processStartToPaint_ms"] = sinceStartMs;
    state.counters["applicationToPaint_ms"] = sinceConstruct * 1000;
    state.counters["processStartToApplication_ms"] = beforeApplicationMs;
}
BENCHMARK(BM_StartToFirstPaintedWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
