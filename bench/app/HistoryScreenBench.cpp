// Switching the history screen to the month range of a full 30-day database,
// and painting its chart. The month switch is timed from the button press to
// the reshaped strips and chart; every stretch of main-thread work on the way
// (the press itself and each answer handed back) is timed too, as the longest
// time the window could not answer.
#include "app/history/HistoryChart.h"
#include "app/history/HistoryInspector.h"
#include "app/history/HistoryModel.h"
#include "app/history/HistoryScreen.h"
#include "bench/StoreBenchScratch.h"
#include "store/HistoryRecorder.h"
#include "store/HistoryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

namespace lumetry {
namespace {

constexpr double now = 2e9;

std::string monthDatabase()
{
    static const std::string path = [] {
        const std::string file = bench::scratchDatabase("history-screen-month.sqlite");
        HistoryStore store(file);
        RollupOutput out;
        int i = 0;
        for (double t = now - 30 * 86'400.0; t < now; t += 60, ++i) {
            const double w = std::sin(i / 37.0);
            MinuteRow minute{.minute = Date{t}, .covered = 60};
            for (HistoryMetric m : allCases<HistoryMetric>)
                minute.stats[m] = Stat{1e9 * (5 + w), 1e9 * (4 + w), 1e9 * (6 + w)};
            minute.stats[HistoryMetric::cpuBusy] = Stat{0.3 + 0.2 * w, 0.1, 0.9};
            for (Resource r : allCases<Resource>)
                minute.worst[r] = w > 0.9 ? Health::problem : w > 0.5 ? Health::strain : Health::ok;
            out.minutes.push_back(minute);
        }
        store.write(out);
        return file;
    }();
    return path;
}

// The longest single stretch of main-thread work handed back by the recorder.
double longestAnswerMs = 0;

std::shared_ptr<HistoryRecorder> makeRecorder()
{
    return HistoryRecorder::create(monthDatabase(), {.post =
                                                         [](std::function<void()> f) {
                                                             QMetaObject::invokeMethod(
                                                                 qApp,
                                                                 [f = std::move(f)] {
                                                                     QElapsedTimer timer;
                                                                     timer.start();
                                                                     f();
                                                                     longestAnswerMs = std::max(
                                                                         longestAnswerMs, timer.nsecsElapsed() / 1e6);
                                                                 },
                                                                 Qt::QueuedConnection);
                                                         },
                                                     .calendar = Calendar::utc(),
                                                     .now = [] { return Date{now}; }});
}

void waitFor(const std::function<bool()>& done)
{
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void BM_SwitchToMonth(benchmark::State& state)
{
    auto recorder = makeRecorder();
    HistoryModel model(recorder, [] { return Date{now}; });
    // With 1, the screen and its inspector follow the model as in the window,
    // so their refresh counts as main-thread work too.
    std::unique_ptr<HistoryScreen> screen;
    std::unique_ptr<HistoryInspector> inspector;
    if (state.range(0) == 1) {
        screen = std::make_unique<HistoryScreen>(&model, Calendar::utc(), [] { return Date{now}; });
        screen->resize(912, 900);
        inspector = std::make_unique<HistoryInspector>(&model, Calendar::utc(), [] { return Date{now}; });
    }
    bool answered = false;
    QObject::connect(&model, &HistoryModel::dataChanged, [&] { answered = true; });
    double longestPressMs = 0;
    longestAnswerMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (model.range() != HistoryRange::day) {
            answered = false;
            model.setRange(HistoryRange::day);
            waitFor([&] { return answered; });
        }
        answered = false;
        longestAnswerMs = 0;
        state.ResumeTiming();

        QElapsedTimer press;
        press.start();
        model.setRange(HistoryRange::month);
        longestPressMs = std::max(longestPressMs, press.nsecsElapsed() / 1e6);
        waitFor([&] { return answered; });
        if (model.points().size() != 43'200) state.SkipWithError("wrong point count");
    }
    state.counters["press_ms"] = longestPressMs;
    state.counters["longest_main_ms"] = std::max(longestPressMs, longestAnswerMs);
}
BENCHMARK(BM_SwitchToMonth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The month's reads alone, as the reload hands them to the history queue:
// wall time from asking to the answer, and the CPU time the queue's thread
// spent on them. On a busy machine the wall time is mostly waiting for a turn
// on a core.
void BM_MonthQueryOnQueue(benchmark::State& state)
{
    auto recorder = makeRecorder();
    double cpuMs = 0;
    for (auto _ : state) {
        bool answered = false;
        recorder->read<double>(
            [](HistoryStore& store) {
                const double before = threadCpuMs();
                auto points = store.points(HistoryRange::month, Date{now});
                auto episodes = store.episodes(Date{now - span(HistoryRange::month)}, Date{now});
                benchmark::DoNotOptimize(points);
                benchmark::DoNotOptimize(episodes);
                return threadCpuMs() - before;
            },
            [&](HistoryResult<double> result) {
                cpuMs += result.ok() ? result.value() : 0;
                answered = true;
            });
        waitFor([&] { return answered; });
    }
    state.counters["queue_cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MonthQueryOnQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintMonthChart(benchmark::State& state)
{
    auto recorder = makeRecorder();
    HistoryModel model(recorder, [] { return Date{now}; });
    bool answered = false;
    QObject::connect(&model, &HistoryModel::dataChanged, [&] { answered = true; });
    model.setRange(HistoryRange::month);
    waitFor([&] { return answered; });
    model.select(Date{now - 10 * 86'400});
    HistoryChart chart(&model, Calendar::utc());
    chart.setInstalledMemory(16ull << 30);
    const double width = 1180 - 268 - 2 * 20 - 2 * 16;
    QImage image(static_cast<int>(width), static_cast<int>(HistoryChart::heightFor(model.resource())),
                 QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        chart.paint(painter, width);
    }
}
BENCHMARK(BM_PaintMonthChart)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumetry
